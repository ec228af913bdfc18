// UTF-8 back to the bytes of a single-byte DOS code page.
#ifndef KALVO_IMPORT_CODE_PAGE_ENCODER_H_
#define KALVO_IMPORT_CODE_PAGE_ENCODER_H_

#include <cstdint>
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

// Copies the text into out when it is all ASCII and the code page keeps
// ASCII as it is (what most texts are); false, with out left alone,
// otherwise.
inline bool encode_ascii(const Encoder& e, std::string_view utf8, std::string& out) {
  if (!e.ascii_same) return false;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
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
