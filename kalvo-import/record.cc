#include "record.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kalvo {
namespace {

// The value of a hex digit, or 0x10 and more for a byte that is none: in
// byte arithmetic without branches, which the compiler turns into vector
// code of 16 bytes at a time.
std::uint8_t hex_value(std::uint8_t c) {
  std::uint8_t digit = static_cast<std::uint8_t>(c - '0');
  std::uint8_t letter = static_cast<std::uint8_t>((c | 0x20) - 'a');
  std::uint8_t v = digit < 10 ? digit : static_cast<std::uint8_t>(letter + 10);
  return digit < 10 || letter < 6 ? v : std::uint8_t{0x10};
}

}  // namespace

std::string hex_to_bytes(const char* s, std::size_t n, std::string& out) {
  out.clear();
  if (n % 2 != 0) return "odd number of hex digits";
  out.resize(n / 2);
  // A byte that is no digit sets the high bits, checked once at the end.
  std::uint8_t bad = 0;
  char* d = out.data();
  for (const char *p = s, *end = s + n; p < end; p += 2) {
    std::uint8_t hi = hex_value(static_cast<std::uint8_t>(p[0]));
    std::uint8_t lo = hex_value(static_cast<std::uint8_t>(p[1]));
    bad = static_cast<std::uint8_t>(bad | hi | lo);
    *d++ = static_cast<char>(hi << 4 | (lo & 0xf));
  }
  if (bad < 0x10) return {};
  out.clear();
  std::size_t at = 0;
  while (hex_value(static_cast<std::uint8_t>(s[at])) < 0x10) ++at;
  return std::string("bad hex digit '") + s[at] + "'";
}

namespace {

// The powers of ten that a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// -DIGITS[.DIGITS] of at most 15 digits, the form most numbers have: its
// digits as an integer and the power of ten below them are both exact
// doubles, so that one division, rounded once, gives the nearest double,
// as from_chars does. Only where doubles are computed at their own
// precision (not in wider registers, which would round twice). False when
// s has another form.
bool short_decimal(const char* s, std::size_t n, double& out) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
  std::size_t i = s[0] == '-' ? 1 : 0;
  std::uint64_t m = 0;
  int digits = 0, after = -1;
  for (; i < n; ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      m = m * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      if (after >= 0) ++after;
    } else if (c == '.' && after < 0 && digits > 0) {
      after = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 15 || after == 0) return false;
  double x = static_cast<double>(m);
  if (after > 0) x /= kExactTens[after];
  out = s[0] == '-' ? -x : x;
  return true;
#else
  (void)s, (void)n, (void)out, (void)kExactTens;
  return false;
#endif
}

}  // namespace

bool parse_number(const char* s, std::size_t n, double& out) {
  // from_chars also takes "inf", "nan" and hex-less forms JSON has not.
  if (n == 0 || !(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) return false;
  if (s[0] == '-' && (n == 1 || s[1] < '0' || s[1] > '9')) return false;
  if (short_decimal(s, n, out)) return true;
  auto [end, ec] = std::from_chars(s, s + n, out);
  if (end != s + n) return false;
  if (ec == std::errc()) return true;
  if (ec != std::errc::result_out_of_range || n > 1000) return false;
  // Too small for a double: its nearest one, 0 or a subnormal, as a JSON
  // parser reads it (strtod rounds it so; from_chars only refuses it).
  // Too large is out of range.
  std::string copy(s, n);
  double x = std::strtod(copy.c_str(), nullptr);
  if (std::isinf(x)) return false;
  out = x;
  return true;
}

std::string number_problem(const char* s, std::size_t n, const std::string& what) {
  double x;
  auto [end, ec] = std::from_chars(s, s + n, x);
  if (end == s + n && ec == std::errc::result_out_of_range)
    return what + " " + std::string(s, n) + " is out of the range of a double";
  return what + " is not a number";
}

}  // namespace kalvo
