// Formats arbitrary doubles (each 8 bytes of the input, little-endian) in
// fixed notation and compares every result with a slow reference that is
// obviously right: the exact decimal expansion of the double, rounded to 16
// significant digits (an exact tie goes to the even digit), later digits
// taken as 0, then rounded half away from zero at the sixth decimal.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "libkalvo_fe/fixed_notation.h"

namespace {

// A non-negative integer as decimal digits, least significant first.
using Digits = std::vector<std::uint32_t>;

void multiply(Digits& d, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& x : d) {
    std::uint64_t v = x * factor + carry;
    x = static_cast<std::uint32_t>(v % 10);
    carry = v / 10;
  }
  for (; carry != 0; carry /= 10) d.push_back(static_cast<std::uint32_t>(carry % 10));
}

// Adds one to the decimal number in s (most significant digit first); a
// carry out of the top digit makes s one digit longer.
void increment(std::string& s) {
  std::size_t i = s.size();
  while (i > 0 && s[i - 1] == '9') s[--i] = '0';
  if (i == 0)
    s.insert(s.begin(), '1');
  else
    ++s[i - 1];
}

// |v| (finite, not zero) exactly: returns the digits of an integer D, most
// significant first, and sets scale so that |v| = D / 10^scale.
std::string exact_decimal(double v, int* scale) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  // |v| = mantissa * 2^exponent
  std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  int exponent = biased == 0 ? -1074 : biased - 1075;

  Digits d;
  for (std::uint64_t m = mantissa; m != 0; m /= 10) d.push_back(static_cast<std::uint32_t>(m % 10));
  if (exponent >= 0) {
    for (int e = exponent; e > 0; e -= 20) multiply(d, std::uint64_t{1} << (e < 20 ? e : 20));
    *scale = 0;
  } else {
    // m * 2^-k = m * 5^k / 10^k
    for (int k = -exponent; k > 0; k -= 13) {
      std::uint64_t five = 1;
      for (int i = 0; i < (k < 13 ? k : 13); ++i) five *= 5;
      multiply(d, five);
    }
    *scale = -exponent;
  }
  std::string s;
  for (std::size_t i = d.size(); i > 0; --i) s += static_cast<char>('0' + d[i - 1]);
  return s;
}

std::string reference(double v) {
  if (std::isnan(v)) return "nan";
  std::string sign = std::signbit(v) && v != 0.0 ? "-" : "";
  if (std::isinf(v)) return sign + "inf";
  if (v == 0.0) return "0.000000";

  int scale = 0;
  std::string s = exact_decimal(v, &scale);

  // 16 significant digits; the digits after them become 0.
  if (s.size() > 16) {
    std::string kept = s.substr(0, 16);
    char next = s[16];
    bool rest_nonzero = s.find_first_not_of('0', 17) != std::string::npos;
    bool odd = (kept.back() - '0') % 2 == 1;
    bool up = next > '5' || (next == '5' && (rest_nonzero || odd));
    std::size_t dropped = s.size() - 16;
    if (up) increment(kept);
    s = kept + std::string(dropped, '0');
  }

  // Split at the decimal point, and keep seven decimals.
  if (s.size() < static_cast<std::size_t>(scale) + 1) s.insert(0, scale + 1 - s.size(), '0');
  std::string whole = s.substr(0, s.size() - scale);
  std::string decimals = s.substr(s.size() - scale);
  decimals.resize(7, '0');

  // Half away from zero at the sixth decimal.
  std::string n = whole + decimals.substr(0, 6);
  if (decimals[6] >= '5') increment(n);
  std::string int_part = n.substr(0, n.size() - 6);
  std::size_t lead = int_part.find_first_not_of('0');
  int_part = lead == std::string::npos ? "0" : int_part.substr(lead);
  return sign + int_part + "." + n.substr(n.size() - 6);
}

std::string formatted(double v) {
  // Exactly the promised size, so that a longer write is caught.
  auto buf = std::make_unique<char[]>(kalvo::kFixedMaxSize);
  std::size_t n = kalvo::format_fixed(v, buf.get());
  if (n > kalvo::kFixedMaxSize) std::abort();
  return std::string(buf.get(), n);
}

void check(double v) {
  std::string got = formatted(v);
  std::string want = reference(v);
  if (got != want) {
    std::fprintf(stderr, "format_fixed(%a = %.17g)\n  gave %s\n  want %s\n", v, v, got.c_str(),
                 want.c_str());
    std::abort();
  }
}

std::uint64_t load_u64le(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

double from_bits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

// The reference itself, on values whose text is known.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const struct {
    double v;
    const char* text;
  } known[] = {
      {1e23, "99999999999999990000000.000000"},
      {0.1234565, "0.123457"},
      {5e-7, "0.000001"},
      {-0.0000001, "-0.000000"},
      {-0.0, "0.000000"},
      {123.45, "123.450000"},
      {0.0078125, "0.007813"},                          // exact 5 at the seventh decimal
      {1000000000000000.5, "1000000000000000.000000"},  // exact tie at 16 digits: even
      {1000000000000001.5, "1000000000000002.000000"},
      {4503599627370495.5, "4503599627370496.000000"},  // tie, odd digit: up
      {std::numeric_limits<double>::denorm_min(), "0.000000"},
  };
  for (const auto& k : known) {
    if (reference(k.v) != k.text) {
      std::fprintf(stderr, "reference(%.17g) gave %s, want %s\n", k.v, reference(k.v).c_str(),
                   k.text);
      std::abort();
    }
  }
  std::string max = reference(std::numeric_limits<double>::max());
  if (max != "17976931348623160" + std::string(292, '0') + ".000000") std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    std::uint64_t bits = load_u64le(data + i);
    check(from_bits(bits));
    // Random bits mostly make very large or very small values; the same
    // mantissa with an exponent from 2^-40 to 2^70 lands where the decimals
    // and the 16-digit rounding both matter.
    std::uint64_t exponent = 1023 - 40 + ((bits >> 52) & 0x7FF) % 111;
    check(from_bits((bits & 0x800FFFFFFFFFFFFFu) | (exponent << 52)));
    // Exact ties, which random bits almost never give: n + 0.5 with 16-digit
    // n has 17 significant digits ending in 5, and an odd multiple of 1/128
    // ends in 5 at the seventh decimal.
    double sign = bits >> 63 ? -1.0 : 1.0;
    std::uint64_t n =
        1000000000000000u + (bits & 0x7FFFFFFFFFFFFFFFu) % 3503599627370496u;  // below 2^52
    check(sign * (static_cast<double>(n) + 0.5));
    check(sign * static_cast<double>(bits & ((std::uint64_t{1} << 45) - 1)) / 128.0);
  }
  return 0;
}
