#include "platform/fixed_notation.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kalvo {
namespace {

constexpr int kSignificant = 16;
constexpr int kDecimals = 6;

std::size_t put(char* out, const char* s) {
  std::size_t n = std::strlen(s);
  std::memcpy(out, s, n);
  return n;
}

}  // namespace

std::size_t format_fixed(double value, char* out) {
  if (std::isnan(value)) return put(out, "nan");
  std::size_t n = 0;
  if (std::signbit(value) && value != 0.0) out[n++] = '-';
  value = std::fabs(value);
  if (std::isinf(value)) return n + put(out + n, "inf");

  // 16 significant digits: "d.ddddddddddddddde+XXX".
  char sci[40];
  std::to_chars_result r =
      std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, kSignificant - 1);
  const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(r.ptr - sci)));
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
