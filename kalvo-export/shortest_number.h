// The shortest text that reads back as exactly the same double.
#ifndef KALVO_EXPORT_SHORTEST_NUMBER_H_
#define KALVO_EXPORT_SHORTEST_NUMBER_H_

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "put.h"

namespace kalvo {

// Room that any finite double needs: "-2.2250738585072014e-308" and more.
inline constexpr std::size_t kNumberMax = 32;

// The quick path of put_shortest, inline for the writers' sake; its
// tables are in shortest_number.cc.

// Below this, |d| * 10^4 is below 10^15.
inline constexpr double kQuickLimit = 1e11;

// 10^0 to 10^15.
struct Tens {
  std::uint64_t at[16];
};
extern const Tens kTens;

// How many digits of each pair 00 to 99 a decimal part keeps at its end:
// 0 for 00, 1 for 10 to 90, else 2.
struct PairKeeps {
  unsigned char at[100];
};
extern const PairKeeps kPairKeeps;

// The digits of m (below 10^15; 1 for 0). bit_width * 1233 / 4096 is the
// logarithm to base 10 of 2^bit_width, rounded down: the count of digits
// or one less. m | 1 has as many digits as m (10^k - 1 is odd).
[[gnu::always_inline]] inline int digit_count(std::uint64_t m) {
  std::uint64_t x = m | 1;
  int guess = static_cast<int>((std::bit_width(x) * 1233) >> 12);
  return guess + (x >= kTens.at[guess] ? 1 : 0);
}

// The digits of v (below 10^15), as std::to_chars writes them, two at a
// time from the end: in 32 bits once they fit, where a division by a
// constant costs less.
[[gnu::always_inline]] inline char* put_integer(char* p, std::uint64_t v) {
  char* end = p + digit_count(v);
  char* q = end;
  for (; v > 0xFFFFFFFF; v /= 100) put_pair(q -= 2, static_cast<unsigned>(v % 100));
  auto u = static_cast<std::uint32_t>(v);
  for (; u >= 100; u /= 100) put_pair(q -= 2, u % 100);
  if (u >= 10) {
    put_pair(q - 2, u);
  } else {
    q[-1] = static_cast<char>('0' + u);
  }
  return end;
}

// d, of magnitude a below kQuickLimit, as the decimal of four places
// nearest to it, tested to read back as d, and written without its
// trailing zeros: std::to_chars's text, by the reasoning of
// put_short_decimal (shortest_number.cc), since a decimal of fewer places
// is one of four places with trailing zeros. Fixed notation can be longer
// than scientific here only for a multiple of 100000 ("1e+05") or a single
// digit in the fourth place ("5e-04"): those give nullptr, as does a value
// that no such decimal gives.
[[gnu::always_inline]] inline char* put_quick_decimal(char* p, double d, double a) {
  auto m = static_cast<std::uint64_t>(a * 1e4 + 0.5);
  if (static_cast<double>(m) / 1e4 != a) return nullptr;
  std::uint64_t whole = m / 10000;
  std::uint64_t frac = m % 10000;
  std::uint64_t low = frac % 100;
  int n = low != 0 ? 2 + kPairKeeps.at[low] : kPairKeeps.at[frac / 100];
  if (n == 0 ? whole % 100000 == 0 && whole != 0 : whole == 0 && frac < 10) return nullptr;
  if (std::signbit(d)) *p++ = '-';
  p = put_integer(p, whole);
  if (n == 0) return p;
  *p = '.';
  put_pair(p + 1, static_cast<unsigned>(frac / 100));
  put_pair(p + 3, static_cast<unsigned>(low));
  return p + 1 + n;
}

// put_shortest for the values that put_quick_decimal does not take.
char* put_shortest_rest(char* p, double d);

// Writes d (finite) as std::to_chars(p, p + kNumberMax, d) does, byte for
// byte: the fewest significant digits that read back as d, in fixed or
// scientific notation, whichever is shorter (fixed on a tie). Amounts of up
// to four decimals and fifteen significant digits, the usual values, are
// written without the general algorithm. Any of the kNumberMax bytes at p
// may be written. Returns the end.
[[gnu::always_inline]] inline char* put_shortest(char* p, double d) {
  double a = std::fabs(d);
  if (a < kQuickLimit)
    if (char* end = put_quick_decimal(p, d, a)) return end;
  return put_shortest_rest(p, d);
}

// The number text of the export: put_shortest's, but "-0.0" for negative
// zero, which std::to_chars writes "-0", a text that JSON parsers read as
// the integer 0. Both read back as the same double.
[[gnu::always_inline]] inline char* put_number(char* p, double d) {
  if (d == 0 && std::signbit(d)) {
    std::memcpy(p, "-0.0", 4);
    return p + 4;
  }
  return put_shortest(p, d);
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_SHORTEST_NUMBER_H_
