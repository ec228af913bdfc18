#include "record.h"

#include <charconv>

namespace kalvo {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string hex_to_bytes(const char* s, std::size_t n, std::string& out) {
  out.clear();
  if (n % 2 != 0) return "odd number of hex digits";
  out.resize(n / 2);
  for (std::size_t i = 0; i < n; i += 2) {
    int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
    if (hi < 0 || lo < 0) {
      char bad = hi < 0 ? s[i] : s[i + 1];
      out.clear();
      return std::string("bad hex digit '") + bad + "'";
    }
    out[i / 2] = static_cast<char>(hi * 16 + lo);
  }
  return "";
}

bool parse_number(const char* s, std::size_t n, double& out) {
  // from_chars also takes "inf", "nan" and hex-less forms JSON has not.
  if (n == 0 || !(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) return false;
  if (s[0] == '-' && (n == 1 || s[1] < '0' || s[1] > '9')) return false;
  auto [end, ec] = std::from_chars(s, s + n, out);
  return ec == std::errc() && end == s + n;
}

}  // namespace kalvo
