#include "shortest_number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "put.h"

namespace kalvo {
namespace {

constexpr int kMaxDecimals = 4;
constexpr double kPowers[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
constexpr double kLimit = 1e15;  // m below it has at most 15 digits
// m / 10^n, and m % 10^n in *frac, for n from 1 to kMaxDecimals: each with
// a constant divisor, which compilers turn into a multiplication.
std::uint64_t split_decimals(std::uint64_t m, int n, std::uint64_t* frac) {
  switch (n) {
    case 1:
      *frac = m % 10;
      return m / 10;
    case 2:
      *frac = m % 100;
      return m / 100;
    case 3:
      *frac = m % 1000;
      return m / 1000;
    default:
      *frac = m % 10000;
      return m / 10000;
  }
}

// d as the decimal m / 10^n with the fewest decimals n <= kMaxDecimals and
// m < 10^15, when that is exact and fixed notation is the shortest form;
// otherwise nullptr: for the values that put_quick_decimal does not take.
//
// Why this is std::to_chars's text: m and 10^n are exact doubles and the
// division is rounded once, as reading the text back is, so the test below
// proves that the text reads back as d. Two different decimals of at most
// 15 significant digits never read back as the same double, so no other
// text of as few digits does; and the smallest n that works leaves no
// trailing zero after the point.
char* put_short_decimal(char* p, double d) {
  double a = std::fabs(d);
  for (int n = 0; n <= kMaxDecimals; ++n) {
    double scaled = a * kPowers[n];
    if (!(scaled < kLimit)) return nullptr;
    auto m = static_cast<std::uint64_t>(scaled + 0.5);
    // A cheap first test: a decimal that fits is within a few units of the
    // last place of an integer (a * 10^n is rounded twice at most).
    double off = scaled - static_cast<double>(m);
    if (std::fabs(off) > scaled * 0x1p-50) continue;
    if (static_cast<double>(m) / kPowers[n] != a) continue;
    int digits = digit_count(m);
    int trailing = 0;
    if (m != 0)
      for (std::uint64_t t = m; t % 10 == 0; t /= 10) ++trailing;
    int significant = m == 0 ? 1 : digits - trailing;
    // "123.45" against "1.2345e+02"; exponents here are within -4 to 14.
    int fixed_len = (digits > n ? digits - n : 1) + (n > 0 ? 1 + n : 0);
    int sci_len = (significant > 1 ? 1 + significant : 1) + 4;
    if (fixed_len > sci_len) return nullptr;
    if (std::signbit(d)) *p++ = '-';
    if (n == 0) return std::to_chars(p, p + 20, m).ptr;
    std::uint64_t frac = 0;
    p = std::to_chars(p, p + 20, split_decimals(m, n, &frac)).ptr;
    *p++ = '.';
    for (int i = n - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    return p + n;
  }
  return nullptr;
}

constexpr Tens make_tens() {
  Tens t{};
  t.at[0] = 1;
  for (int i = 1; i < 16; ++i) t.at[i] = t.at[i - 1] * 10;
  return t;
}

constexpr PairKeeps make_pair_keeps() {
  PairKeeps k{};
  for (int v = 1; v < 100; ++v) k.at[v] = v % 10 == 0 ? 1 : 2;
  return k;
}

}  // namespace

constexpr Tens kTens = make_tens();
constexpr PairKeeps kPairKeeps = make_pair_keeps();

char* put_shortest_rest(char* p, double d) {
  // Below kQuickLimit, no decimal of up to four places reads back as d
  // when the quick path found none.
  if (!(std::fabs(d) < kQuickLimit))
    if (char* end = put_short_decimal(p, d)) return end;
  return std::to_chars(p, p + kNumberMax, d).ptr;
}

}  // namespace kalvo
