// Builds memory files in memory, one variable at a time, for tests and the
// bundled examples.
#ifndef KALVO_TESTING_MEMFILE_BUILDER_H_
#define KALVO_TESTING_MEMFILE_BUILDER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kalvo::testing {

// Appends a 32-byte header. The name is stored as given (up to 11 bytes) and
// NUL-terminated when shorter; the rest of the name field and the skipped
// fields hold leftover junk, as in files saved by real applications.
void add_header(std::string& file, std::string_view name, std::uint8_t type, std::uint8_t width,
                std::uint8_t decimals);

// Each appends a header and its value. type_flag is or-ed into the type byte
// (real files set bit 7).
void add_character(std::string& file, std::string_view name, std::string_view text,
                   std::uint16_t stored_length, std::uint8_t type_flag = 0x80);
void add_numeric(std::string& file, std::string_view name, double value, std::uint8_t width = 10,
                 std::uint8_t decimals = 2, std::uint8_t type_flag = 0x80);
void add_date(std::string& file, std::string_view name, double day_number,
              std::uint8_t type_flag = 0x80);
void add_logical(std::string& file, std::string_view name, std::uint8_t value,
                 std::uint8_t type_flag = 0x80);

void append_f64le(std::string& file, double value);

// prefix followed by the digits of i: the names and texts of generated
// files. (Appended rather than summed: GCC 12 warns wrongly of the sum of a
// literal and a string in some optimised builds.)
std::string numbered(std::string_view prefix, std::size_t i);

// The files shipped in examples/, by name.
std::string example_sample();    // one variable of every kind
std::string example_alltypes();  // every kind, odd type letters, long texts

// Writes bytes to path; returns false on failure.
bool write_file(const std::string& path, const std::string& bytes);

// Writes a file of count variables to path without holding it in memory:
// add(block, i) appends variable i (with the functions above) to a block
// that is written out and emptied whenever it passes 64 KiB. Returns false
// on failure.
bool write_streamed(const std::string& path, std::size_t count,
                    const std::function<void(std::string& block, std::size_t i)>& add);

}  // namespace kalvo::testing

#endif  // KALVO_TESTING_MEMFILE_BUILDER_H_
