#include <iconv.h>

#include <cerrno>

#include "libkalvo_fe/code_page.h"

namespace kalvo {
namespace {

// The one character that UTF-8 bytes out[0, n) hold, or U+FFFD when they
// hold none or several.
char32_t single_character(const unsigned char* out, std::size_t n) {
  if (n == 0) return kReplacementCharacter;
  unsigned char lead = out[0];
  std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (len != n) return kReplacementCharacter;
  if (len == 1) return lead;
  char32_t c = lead & (0x7F >> len);
  for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (out[i] & 0x3F);
  return c;
}

}  // namespace

std::string load_code_page(const std::string& name, CodePage& page) {
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return "cannot convert from code page '" + name + "'";
  std::string problem;
  for (int b = 0; b < 256 && problem.empty(); ++b) {
    char in = static_cast<char>(b);
    unsigned char out[16];
    char* in_p = &in;
    std::size_t in_left = 1;
    char* out_p = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // each byte from the initial state
    std::size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    int err = errno;
    if (r == static_cast<std::size_t>(-1) && err == EINVAL) {
      // The byte begins a longer sequence.
      problem = "'" + name + "' is not a single-byte code page";
      break;
    }
    if (r == static_cast<std::size_t>(-1)) {
      page.point[b] = kReplacementCharacter;  // EILSEQ: undefined in this code page
      continue;
    }
    // Converters that wait for combining marks give the character only now.
    iconv(cd, nullptr, nullptr, &out_p, &out_left);
    page.point[b] = single_character(out, sizeof out - out_left);
  }
  iconv_close(cd);
  return problem;
}

}  // namespace kalvo
