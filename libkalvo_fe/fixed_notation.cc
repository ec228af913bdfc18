#include "libkalvo_fe/fixed_notation.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kalvo {
namespace {

constexpr int kSignificant = 16;
constexpr int kDecimals = 6;

// Whole numbers below this have at most 16 digits and print exactly.
constexpr double kWholeLimit = 1e16;
// Below this a value scaled by 10^6 still fits the shortcut's error bound
// with room to spare (see format_fixed).
constexpr double kScaledLimit = 5e8;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

std::size_t put(char* out, const char* s) {
  std::size_t n = std::strlen(s);
  std::memcpy(out, s, n);
  return n;
}

void put_pair(char* out, unsigned v) { std::memcpy(out, kDigitPairs + 2 * v, 2); }

// Writes v (below 10^19) in decimal; returns the count of digits.
std::size_t put_unsigned(char* out, std::uint64_t v) {
  std::size_t len = 1;
  for (std::uint64_t t = 10; v >= t && len < 19; t *= 10) ++len;
  char* p = out + len;
  while (v >= 100) {
    p -= 2;
    put_pair(p, static_cast<unsigned>(v % 100));
    v /= 100;
  }
  if (v >= 10)
    put_pair(p - 2, static_cast<unsigned>(v));
  else
    p[-1] = static_cast<char>('0' + v);
  return len;
}

// The point and six decimals of a count of millionths.
std::size_t put_point_and_micros(char* out, unsigned micros) {
  out[0] = '.';
  put_pair(out + 1, micros / 10000);
  put_pair(out + 3, micros / 100 % 100);
  put_pair(out + 5, micros % 100);
  return 7;
}

}  // namespace

std::size_t format_fixed(double value, char* out) {
  if (std::isnan(value)) return put(out, "nan");
  std::size_t n = 0;
  if (std::signbit(value) && value != 0.0) out[n++] = '-';
  value = std::fabs(value);
  if (std::isinf(value)) return n + put(out + n, "inf");

  if (value < kWholeLimit) {
    auto whole = static_cast<std::uint64_t>(value);
    if (static_cast<double>(whole) == value) {
      n += put_unsigned(out + n, whole);
      return n + put_point_and_micros(out + n, 0);
    }
  }
  // The answer is S * 10^6 rounded half up, S being the value rounded to 16
  // significant digits. S lies within value * 5e-10 millionths of the value,
  // and the product below within value * 1.2e-10 of the exact value * 10^6.
  // So when the product is further than value * 1e-9 from a half, neither
  // can reach across it, and the nearest whole number to the product is the
  // answer. Only values close to a half millionth go the long way.
  if (value < kScaledLimit) {
    double scaled = value * 1e6;
    auto micros = static_cast<std::uint64_t>(scaled);
    double frac = scaled - static_cast<double>(micros);  // exact
    if (std::fabs(frac - 0.5) > value * 1e-9) {
      if (frac > 0.5) ++micros;
      n += put_unsigned(out + n, micros / 1000000);
      return n + put_point_and_micros(out + n, static_cast<unsigned>(micros % 1000000));
    }
  }

  // 16 significant digits: "d.ddddddddddddddde+XXX".
  char sci[40];
  std::to_chars_result r =
      std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, kSignificant - 1);
  const char* e =
      static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(r.ptr - sci)));
  int exp10 = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exp10);
  char sig[kSignificant];
  sig[0] = sci[0];
  std::memcpy(sig + 1, sci + 2, kSignificant - 1);

  // digits[i] is the decimal digit of weight 10^(top - i), from the highest
  // integer place down to the seventh decimal, which decides the rounding.
  // A leading slot stays free for a carry out of the top place.
  int top = exp10 > 0 ? exp10 : 0;
  int count = top + 1 + kDecimals + 1;
  char digits[kFixedMaxSize];
  digits[0] = 0;
  std::memset(digits + 1, 0, static_cast<std::size_t>(count));
  for (int i = 0; i < kSignificant; ++i) {
    int place = exp10 - i;  // weight 10^place
    if (place < -(kDecimals + 1)) break;
    digits[1 + top - place] = static_cast<char>(sig[i] - '0');
  }

  if (digits[count] >= 5) {
    int i = count - 1;
    while (digits[i] == 9) digits[i--] = 0;
    ++digits[i];
  }
  int first = digits[0] != 0 ? 0 : 1;
  int point = top + 2;  // index of the first decimal
  for (int i = first; i < point; ++i) out[n++] = static_cast<char>('0' + digits[i]);
  out[n++] = '.';
  for (int i = point; i < point + kDecimals; ++i) out[n++] = static_cast<char>('0' + digits[i]);
  return n;
}

}  // namespace kalvo
