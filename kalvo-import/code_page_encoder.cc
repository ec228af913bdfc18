/*
 * Turns a code page around, so that a character leads to its byte. encoder_init must run first: it
 * fills the table that the encoding functions look up. Encoding copies a leading ASCII run whole
 * where the page allows it, then decodes one UTF-8 character at a time and replaces it by its
 * byte. decode_text goes the other way through the encoder's own copy of the page.
 */
#include "code_page_encoder.h"

#include <cstdio>
#include <cstring>

#include "libkalvo_fe/utf8.h"

namespace kalvo {
namespace {

// The character at s[i...] and its length; 0 length for invalid UTF-8.
char32_t next_utf8(std::string_view s, std::size_t i, std::size_t& len) {
  unsigned char lead = static_cast<unsigned char>(s[i]);
  // A length of 0 is the sign of failure, since the returned 0 is also what a valid NUL gives; it
  // is set only once the checks have passed.
  len = 0;
  std::size_t n = lead < 0x80                   ? 1
                  : lead >= 0xC2 && lead < 0xE0 ? 2
                  : lead >= 0xE0 && lead < 0xF0 ? 3
                  : lead >= 0xF0 && lead < 0xF5 ? 4
                                                : 0;
  if (n == 0 || i + n > s.size()) return 0;
  if (n == 1) {
    len = 1;
    return lead;
  }
  char32_t c = lead & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[n] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  len = n;
  return c;
}

}  // namespace

void encoder_init(Encoder& e, const CodePage& page) {
  e.page = page;
  e.ascii_same = true;
  for (char32_t b = 0; b < 0x80; ++b)
    if (page.point[b] != b) e.ascii_same = false;
  std::memset(e.byte_of, 0, sizeof e.byte_of);
  // Going downwards lets the lowest of several bytes write last and win. Storing b + 1 keeps byte
  // 0 apart from "none", and makes 256 of byte 255, hence the 16-bit entries.
  for (int b = 255; b >= 0; --b) {
    char32_t c = page.point[b];
    if (c < 0x10000 && c != kReplacementCharacter) e.byte_of[c] = static_cast<std::uint16_t>(b + 1);
  }
}

std::string encode_any_text(const Encoder& e, std::string_view utf8, std::string_view page_name,
                            std::string& out) {
  // A character takes at least one byte of UTF-8 and gives one byte here, so the input's size is
  // enough; the end trims it.
  out.resize(utf8.size());
  std::size_t n = 0;
  std::size_t i = 0;
  if (e.ascii_same) {
    // The ASCII run at the start, 8 bytes at a time.
    while (i + 8 <= utf8.size()) {
      std::uint64_t w;
      std::memcpy(&w, utf8.data() + i, 8);
      // A set top bit in one of the 8 bytes means a non-ASCII byte; the loop below then finds the
      // exact place.
      if ((w & 0x8080808080808080u) != 0) break;
      i += 8;
    }
    while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
    std::memcpy(out.data(), utf8.data(), i);
    n = i;
  }
  while (i < utf8.size()) {
    std::size_t len;
    char32_t c = next_utf8(utf8, i, len);
    if (len == 0) return "invalid UTF-8";
    std::uint16_t b = c < 0x10000 ? e.byte_of[c] : 0;
    if (b == 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      out.clear();
      return std::string("character ") + code + " is not in code page " + std::string(page_name);
    }
    out[n++] = static_cast<char>(b - 1);
    i += len;
  }
  out.resize(n);
  return "";
}

void decode_text(const Encoder& e, const unsigned char* s, std::size_t n, std::string& out) {
  for (std::size_t i = 0; i < n; ++i) {
    char buf[4];
    out.append(buf, put_utf8(buf, e.page.point[s[i]]));
  }
}

}  // namespace kalvo
