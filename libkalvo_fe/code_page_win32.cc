#include <windows.h>

#include "libkalvo_fe/code_page.h"

namespace kalvo {
namespace {

bool starts_with_folded(const std::string& s, const char* prefix, std::size_t& rest) {
  std::size_t i = 0;
  for (; prefix[i] != 0; ++i) {
    if (i >= s.size()) return false;
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  rest = i;
  return true;
}

// The number in s from pos to its end, or 0 when that is not all digits.
unsigned number_from(const std::string& s, std::size_t pos) {
  if (pos >= s.size() || s.size() - pos > 5) return 0;
  unsigned n = 0;
  for (std::size_t i = pos; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    n = n * 10 + static_cast<unsigned>(s[i] - '0');
  }
  return n;
}

// The Windows code page number of a name: CPnnn, IBMnnn, WINDOWS-nnnn,
// ISO-8859-n, KOI8-R or KOI8-U (which the code page guess may name), or a
// plain number. 0 when the name is none of these.
unsigned code_page_number(const std::string& name) {
  std::size_t rest = 0;
  if (starts_with_folded(name, "KOI8-R", rest) && rest == name.size()) return 20866;
  if (starts_with_folded(name, "KOI8-U", rest) && rest == name.size()) return 21866;
  if (starts_with_folded(name, "ISO-8859-", rest) || starts_with_folded(name, "ISO8859-", rest)) {
    unsigned part = number_from(name, rest);
    if (part >= 1 && part <= 9) return 28590 + part;
    if (part == 13 || part == 15) return 28590 + part;
    return 0;
  }
  if (starts_with_folded(name, "WINDOWS-", rest) || starts_with_folded(name, "CP", rest) ||
      starts_with_folded(name, "IBM", rest))
    return number_from(name, rest);
  return number_from(name, 0);
}

}  // namespace

std::string load_code_page(const std::string& name, CodePage& page) {
  unsigned cp = code_page_number(name);
  CPINFO info;
  if (cp == 0 || !IsValidCodePage(cp) || !GetCPInfo(cp, &info))
    return "cannot convert from code page '" + name + "'";
  if (info.MaxCharSize != 1) return "'" + name + "' is not a single-byte code page";
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    wchar_t out[4];
    int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &in, 1, out, 4);
    // Some code pages take no flags at all.
    if (n == 0 && GetLastError() == ERROR_INVALID_FLAGS)
      n = MultiByteToWideChar(cp, 0, &in, 1, out, 4);
    char32_t c = kReplacementCharacter;
    if (n == 1 && (out[0] < 0xD800 || out[0] > 0xDFFF)) {
      c = out[0];
    } else if (n == 2 && out[0] >= 0xD800 && out[0] < 0xDC00 && out[1] >= 0xDC00 &&
               out[1] <= 0xDFFF) {
      c = 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) + (out[1] - 0xDC00);
    }
    // Windows gives the bytes that its own code pages leave undefined (0x81
    // in 1252, 0x98 in 1251) as the C1 control of the same number, where
    // iconv and the code pages' definitions have no character. Only the
    // ISO-8859 pages define 0x80 to 0x9F so.
    bool iso_8859 = cp >= 28591 && cp <= 28605;
    if (!iso_8859 && b >= 0x80 && b <= 0x9F && c == static_cast<char32_t>(b))
      c = kReplacementCharacter;
    page.point[b] = c;
  }
  return "";
}

}  // namespace kalvo
