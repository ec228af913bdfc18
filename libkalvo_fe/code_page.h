// The characters of a single-byte DOS code page, from the platform's
// converter: iconv on POSIX, MultiByteToWideChar on Windows.
#ifndef KALVO_FE_CODE_PAGE_H_
#define KALVO_FE_CODE_PAGE_H_

#include <string>

namespace kalvo {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The Unicode character of each byte. A byte that the code page leaves
// undefined is U+FFFD.
struct CodePage {
  char32_t point[256];
};

// Fills page for the code page called name (such as CP437, CP1252 or
// ISO-8859-1), asking the converter once per byte. Returns "" on success,
// otherwise the problem: the platform cannot convert from that name, or it
// is not a single-byte code page.
std::string load_code_page(const std::string& name, CodePage& page);

}  // namespace kalvo

#endif  // KALVO_FE_CODE_PAGE_H_
