#include "record.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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
  return {};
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
