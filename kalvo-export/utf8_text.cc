// UTF-8: making bytes valid.
#include <string>
#include <string_view>

#include "escape_table.h"

namespace kalvo {

std::string valid_utf8(std::string_view bytes) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size(), i = 0;
  while (i < n) {
    unsigned char b = s[i];
    std::size_t len = 0;
    char32_t min = 0;
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // Bytes 80 to C1 and F5 to FF cannot lead a valid sequence, so len stays 0 for them and the
    // byte is replaced.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, min = 0x10000;
    }
    bool ok = len > 0 && i + len <= n;
    // The mask leaves the lead byte's payload: for E2 82 AC it gives 2, and the two following
    // bytes bring c to 0x20AC.
    char32_t c = len > 0 ? b & (0x7F >> len) : 0;
    for (std::size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    // The minimum turns away overlong forms such as E0 80 80, which pass the lead and continuation
    // tests.
    ok = ok && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (ok) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD for this byte; the next starts afresh
      ++i;
    }
  }
  return out;
}

}  // namespace kalvo
