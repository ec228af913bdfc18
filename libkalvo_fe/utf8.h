// Writing a character as UTF-8, for the programs that turn code pages into
// UTF-8 and back.
#ifndef KALVO_FE_UTF8_H_
#define KALVO_FE_UTF8_H_

#include <cstddef>

namespace kalvo {

// Writes the UTF-8 form of c (at most U+10FFFF) at p, which has room for 4
// bytes; returns its length.
inline std::size_t put_utf8(char* p, char32_t c) {
  if (c < 0x80) {
    p[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    p[0] = static_cast<char>(0xC0 | (c >> 6));
    p[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    p[0] = static_cast<char>(0xE0 | (c >> 12));
    p[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    p[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  p[0] = static_cast<char>(0xF0 | (c >> 18));
  p[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  p[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  p[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace kalvo

#endif  // KALVO_FE_UTF8_H_
