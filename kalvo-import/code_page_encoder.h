// UTF-8 back to the bytes of a single-byte DOS code page.
#ifndef KALVO_IMPORT_CODE_PAGE_ENCODER_H_
#define KALVO_IMPORT_CODE_PAGE_ENCODER_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "libkalvo_fe/code_page.h"

namespace kalvo {

// For every character of the Basic Multilingual Plane, its byte plus one,
// or 0 when the code page has none. A character that several bytes give
// maps to the lowest; U+FFFD (what the export writes for an undefined byte)
// maps to none.
struct Encoder {
  CodePage page;
  bool ascii_same;  // bytes 0 to 0x7F are U+0000 to U+007F: ASCII text is copied
  std::uint16_t byte_of[0x10000];
};

void encoder_init(Encoder& e, const CodePage& page);

// Whether no byte of s[0, n) is 0x80 or above, or, when plain, 0 or 0x7F
// either: 8 bytes at a time (a word without high bits has a zero byte
// exactly when (w - ones) & ~w has a high bit; 0x7F is zero once xored).
inline bool is_ascii(const char* s, std::size_t n, bool plain) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  auto bad = [plain](std::uint64_t w) {
    std::uint64_t del = w ^ (kOnes * 0x7F);
    return ((plain ? w | ((w - kOnes) & ~w) | ((del - kOnes) & ~del) : w) & kHighs) != 0;
  };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s + i, 8);
    if (bad(w)) return false;
  }
  if (i == n) return true;
  std::uint64_t w = 0;
  for (std::size_t k = 0; i + k < n; ++k)
    w |= std::uint64_t{static_cast<unsigned char>(s[i + k])} << (8 * k);
  // The bytes past the end stand as 0x20, which is plain.
  for (std::size_t k = n - i; k < 8; ++k) w |= std::uint64_t{0x20} << (8 * k);
  return !bad(w);
}

// Copies the text into out when it is all ASCII and the code page keeps
// ASCII as it is (what most texts are); false, with out left alone,
// otherwise.
inline bool encode_ascii(const Encoder& e, std::string_view utf8, std::string& out) {
  if (!e.ascii_same || !is_ascii(utf8.data(), utf8.size(), false)) return false;
  out.assign(utf8.data(), utf8.size());
  return true;
}

// Any text, character by character.
std::string encode_any_text(const Encoder& e, std::string_view utf8, std::string_view page_name,
                            std::string& out);

// Encodes the UTF-8 text into out. Returns "" or the problem: invalid
// UTF-8, or "character U+XXXX is not in code page NAME".
inline std::string encode_text(const Encoder& e, std::string_view utf8, std::string_view page_name,
                               std::string& out) {
  if (encode_ascii(e, utf8, out)) return {};
  return encode_any_text(e, utf8, page_name, out);
}

// Appends the UTF-8 of the code-page bytes, as the export writes them.
void decode_text(const Encoder& e, const unsigned char* s, std::size_t n, std::string& out);

}  // namespace kalvo

#endif  // KALVO_IMPORT_CODE_PAGE_ENCODER_H_
