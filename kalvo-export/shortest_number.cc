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
// 10^0 to 10^15.
struct Tens {
  std::uint64_t at[16];
};
constexpr Tens make_tens() {
  Tens t{};
  t.at[0] = 1;
  for (int i = 1; i < 16; ++i) t.at[i] = t.at[i - 1] * 10;
  return t;
}
constexpr Tens kTens = make_tens();

// How many digits of each pair 00 to 99 a decimal part keeps at its end:
// 0 for 00, 1 for 10 to 90, else 2.
struct PairKeeps {
  unsigned char at[100];
};
constexpr PairKeeps make_pair_keeps() {
  PairKeeps k{};
  for (int v = 1; v < 100; ++v) k.at[v] = v % 10 == 0 ? 1 : 2;
  return k;
}
constexpr PairKeeps kPairKeeps = make_pair_keeps();

// The digits of m (below 10^15; 1 for 0). bit_width * 1233 / 4096 is the
// logarithm to base 10 of 2^bit_width, rounded down: the count of digits
// or one less. m | 1 has as many digits as m (10^k - 1 is odd).
int digit_count(std::uint64_t m) {
  std::uint64_t x = m | 1;
  int guess = static_cast<int>((std::bit_width(x) * 1233) >> 12);
  return guess + (x >= kTens.at[guess] ? 1 : 0);
}

// The digits of v (below 10^15), as std::to_chars writes them, two at a
// time from the end: in 32 bits once they fit, where a division by a
// constant costs less.
char* put_integer(char* p, std::uint64_t v) {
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

// Below this, |d| * 10^4 is below 10^15.
constexpr double kQuickLimit = 1e11;

// put_short_decimal for |d| = a below kQuickLimit, in one step: the
// decimal of four places nearest to a, tested to read back as a (as in
// put_short_decimal: a decimal of fewer places is one of four places with
// trailing zeros), then written without its trailing zeros. Fixed notation
// can be longer than scientific here only for a multiple of 100000
// ("1e+05") or a single digit in the fourth place ("5e-04"): those give
// nullptr, as does a value that no such decimal gives.
char* put_quick_decimal(char* p, double d, double a) {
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

// d as the decimal m / 10^n with the fewest decimals n <= kMaxDecimals and
// m < 10^15, when that is exact and fixed notation is the shortest form;
// otherwise nullptr.
//
// Why this is std::to_chars's text: m and 10^n are exact doubles and the
// division is rounded once, as reading the text back is, so the test below
// proves that the text reads back as d. Two different decimals of at most
// 15 significant digits never read back as the same double, so no other
// text of as few digits does; and the smallest n that works leaves no
// trailing zero after the point.
char* put_short_decimal(char* p, double d) {
  double a = std::fabs(d);
  if (a < kQuickLimit) return put_quick_decimal(p, d, a);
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

}  // namespace

char* put_number(char* p, double d) {
  // Negative zero keeps a decimal point: parsers that read "-0" as the
  // integer 0 would lose its sign.
  if (d == 0 && std::signbit(d)) {
    std::memcpy(p, "-0.0", 4);
    return p + 4;
  }
  return put_shortest(p, d);
}

char* put_shortest(char* p, double d) {
  if (char* end = put_short_decimal(p, d)) return end;
  return std::to_chars(p, p + kNumberMax, d).ptr;
}

}  // namespace kalvo
