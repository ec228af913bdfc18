/*
 * Builds memory files as byte strings for tests. A variable is a 32-byte header followed by its
 * value, both appended at the end, so the order of calls is the order in the file. The typed
 * functions call add_header and then append the value themselves, and the example functions chain
 * them into whole files. The write functions put finished or generated bytes on disk.
 */
#include "memfile_builder.h"

#include <bit>
#include <fstream>

namespace kalvo::testing {

void add_header(std::string& file, std::string_view name, std::uint8_t type, std::uint8_t width,
                std::uint8_t decimals) {
  unsigned char h[32];
  // Junk everywhere first: nothing but the name, type, width and decimals
  // may be read from a header.
  for (int i = 0; i < 32; ++i) h[i] = static_cast<unsigned char>(0xA5 ^ (i * 29));
  std::size_t n = name.size() < 11 ? name.size() : 11;
  for (std::size_t i = 0; i < n; ++i) h[i] = static_cast<unsigned char>(name[i]);
  // An 11-byte name fills its field without a terminator; a NUL after it would land on h[11], the
  // type byte.
  if (n < 11) h[n] = 0;  // name terminator
  h[11] = type;          // type letter, bit 7 ignored
  h[16] = width;         // width / stored length low byte
  h[17] = decimals;      // decimals / stored length high byte
  file.append(reinterpret_cast<const char*>(h), sizeof h);
}

void append_f64le(std::string& file, double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) file += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

void add_character(std::string& file, std::string_view name, std::string_view text,
                   std::uint16_t stored_length, std::uint8_t type_flag) {
  // The stored length is split over the width and decimals bytes: 300 is 0x012C, so width gets
  // 0x2C and decimals 0x01.
  add_header(file, name, static_cast<std::uint8_t>('C' | type_flag),
             static_cast<std::uint8_t>(stored_length & 0xFF),
             static_cast<std::uint8_t>(stored_length >> 8));
  // The value must be exactly as long as the header says, or every later header shifts. Longer
  // text is cut and has no NUL; shorter text is filled up with NULs.
  std::string value(text.substr(0, stored_length));
  value.resize(stored_length, '\0');
  file += value;
}

std::string numbered(std::string_view prefix, std::size_t i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}

void add_numeric(std::string& file, std::string_view name, double value, std::uint8_t width,
                 std::uint8_t decimals, std::uint8_t type_flag) {
  add_header(file, name, static_cast<std::uint8_t>('N' | type_flag), width, decimals);
  append_f64le(file, value);
}

void add_date(std::string& file, std::string_view name, double day_number, std::uint8_t type_flag) {
  add_header(file, name, static_cast<std::uint8_t>('D' | type_flag), 8, 0);
  append_f64le(file, day_number);
}

void add_logical(std::string& file, std::string_view name, std::uint8_t value,
                 std::uint8_t type_flag) {
  add_header(file, name, static_cast<std::uint8_t>('L' | type_flag), 1, 0);
  file += static_cast<char>(value);
}

std::string example_sample() {
  std::string f;
  add_numeric(f, "TOTAL", 123.45, 10, 2);
  add_character(f, "CUSTNAME", "Smith & Co", 21);
  add_logical(f, "ACTIVE", 1);
  add_date(f, "DUEDATE", 2447893.0);
  f += '\x1a';  // the end-of-file byte that MS-DOS programs leave
  return f;
}

std::string example_alltypes() {
  std::string f;
  add_character(f, "GREETING", "Hello, world", 13);
  add_character(f, "EMPTY", "", 1);
  // A stored length of 0 has no value bytes, not even a NUL, and lists a width of -1.
  add_character(f, "NOLENGTH", "", 0);
  add_character(f, "LONGTEXT", std::string(299, '*'), 300);
  add_character(f, "BOXCHARS", "\xda\xc4\xbf\xb3\xd9\xc4\xc0\xb3", 9);
  add_numeric(f, "PI", 3.141592653589793, 12, 6);
  add_numeric(f, "NEGATIVE", -0.5, 5, 1);
  // The nearest double lies just below 1e23, so 16 significant digits give
  // 99999999999999990000000.000000.
  add_numeric(f, "BIG", 1e23, 20, 0);
  // The seventh decimal, a 5, rounds the sixth up: 0.123457.
  add_numeric(f, "ROUNDUP", 0.1234565, 10, 7);
  // The last day of a 400-year cycle counted from March, 29-02-2000.
  add_date(f, "LEAPDAY", 2451604.0);
  add_date(f, "BLANKDATE", 1e100);
  add_date(f, "EARLY", 2305507.0);
  add_logical(f, "YES", 0xFF);
  add_logical(f, "NO", 0);
  add_header(f, "ODDTYPE", 'X', 7, 3);  // no value, and no line end after it
  add_numeric(f, "AFTERODD", 42, 10, 0, 0);
  add_character(f, "TENCHARSXX", "full name column", 17);
  f += '\x1a';
  return f;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first lets a failure to write buffered bytes show in the result.
  return static_cast<bool>(out.flush());
}

bool write_streamed(const std::string& path, std::size_t count,
                    const std::function<void(std::string& block, std::size_t i)>& add) {
  constexpr std::size_t kBlock = 64 * 1024;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  block.reserve(2 * kBlock);
  for (std::size_t i = 0; i < count && out; ++i) {
    add(block, i);
    if (block.size() >= kBlock) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  // Whatever stayed below the 64 KiB mark is still in the block.
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace kalvo::testing
