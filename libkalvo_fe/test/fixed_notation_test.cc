/*
 * Checks format_fixed against a table of chosen values, against printf and against
 * reference_fixed, a second conversion that works on decimal text. The expected form rounds to 16
 * significant digits first and then half up at the sixth decimal, so it can differ from a plain
 * %f. reference_fixed is itself pinned to rows of the table, so the randomized comparisons do not
 * rest on an unchecked model.
 */
#include "libkalvo_fe/fixed_notation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace kalvo {
namespace {

std::string fixed(double v) {
  char buf[kFixedMaxSize];
  return std::string(buf, format_fixed(v, buf));
}

struct FixedCase {
  double value;
  const char* expected;
};

TEST(FixedNotation, Table) {
  const double inf = std::numeric_limits<double>::infinity();
  // An exact negative zero loses its sign, but a negative value that rounds to zero keeps it: -0.0
  // gives 0.000000 and -1e-300 gives -0.000000.
  const FixedCase cases[] = {
      {0.0, "0.000000"},
      {-0.0, "0.000000"},
      {3.0, "3.000000"},
      {-0.5, "-0.500000"},
      {123.45, "123.450000"},
      {0.1, "0.100000"},
      {1e23, "99999999999999990000000.000000"},
      {0.1234565, "0.123457"},  // 16 digits first: 0.1234565000000000
      {0.1234564999, "0.123456"},
      {5e-7, "0.000001"},
      {4.9e-7, "0.000000"},
      {-5e-7, "-0.000001"},
      {-0.0000001, "-0.000000"},
      {-1e-300, "-0.000000"},
      {1e-300, "0.000000"},
      {0.9999995, "1.000000"},
      {999999.9999995, "1000000.000000"},
      {std::nextafter(1e23, 0.0), "99999999999999970000000.000000"},  // the double below 1e23
      {123456789012.345678, "123456789012.345700"},
      {1234567890123456789.0, "1234567890123457000.000000"},
      {2.5, "2.500000"},
      {1e15 + 0.3, "1000000000000000.000000"},
      {std::ldexp(1.0, 80), "1208925819614629000000000.000000"},
      {inf, "inf"},
      {-inf, "-inf"},
      {std::nan(""), "nan"},
      {-std::nan(""), "nan"},
  };
  for (const FixedCase& c : cases) EXPECT_EQ(fixed(c.value), c.expected) << c.value;
}

TEST(FixedNotation, ExtremesFitTheBuffer) {
  std::string max = fixed(std::numeric_limits<double>::max());
  // The largest double is about 1.8e308: 309 whole digits, then the point and six decimals. After
  // its 16 significant digits come only zeros.
  EXPECT_EQ(max.size(), 309u + 7u);
  EXPECT_EQ(max.substr(0, 17), "17976931348623160");
  EXPECT_EQ(max.substr(17, 292), std::string(292, '0'));
  std::string min = fixed(-std::numeric_limits<double>::max());
  EXPECT_EQ(min, "-" + max);
  EXPECT_EQ(fixed(std::numeric_limits<double>::denorm_min()), "0.000000");
}

// Up to 16 significant digits the output is what printf gives.
TEST(FixedNotation, AgreesWithPrintfOnShortDecimals) {
  const double values[] = {1.5, 42.0, -17.25, 65535.0, 0.001, 1234.5678, 1e15, -987654.321};
  for (double v : values) {
    char want[64];
    std::snprintf(want, sizeof want, "%f", v);
    EXPECT_EQ(fixed(v), want) << v;
  }
}

// The conversion worked out another way: printf's exact 16 significant
// digits, placed as decimal text, then rounded half up at the sixth decimal.
std::string reference_fixed(double v) {
  if (std::isnan(v)) return "nan";
  std::string sign = std::signbit(v) && v != 0.0 ? "-" : "";
  v = std::fabs(v);
  if (std::isinf(v)) return sign + "inf";
  char sci[64];
  std::snprintf(sci, sizeof sci, "%.15e", v);
  // For 123.45, sci is 1.234500000000000e+02; leaving out the point gives 16 digits, and exp10 is
  // 2, so whole becomes 123.
  std::string digits = std::string(1, sci[0]) + std::string(sci + 2, 15);
  int exp10 = std::atoi(std::strchr(sci, 'e') + 1);
  std::string whole, decimals;
  if (exp10 >= 15) {
    // All 16 digits are whole here: 1e23 prints with exp10 22 and gets 7 zeros appended.
    whole = digits + std::string(static_cast<std::size_t>(exp10 - 15), '0');
  } else if (exp10 >= 0) {
    whole = digits.substr(0, static_cast<std::size_t>(exp10 + 1));
    decimals = digits.substr(static_cast<std::size_t>(exp10 + 1));
  } else {
    whole = "0";
    // 5e-7 has exp10 -7, so six zeros come before its digits and the 5 lands in decimals[6], which
    // rounds up.
    decimals = std::string(static_cast<std::size_t>(-exp10 - 1), '0') + digits;
  }
  // At least seven decimals must exist: six to keep and one to decide the rounding.
  decimals.resize(decimals.size() < 7 ? 7 : decimals.size(), '0');
  std::string kept = whole + decimals.substr(0, 6);
  if (decimals[6] >= '5') {
    // The carry runs left through the nines: 999999.9999995 keeps twelve of them, all turn to 0,
    // and a 1 goes in front.
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[i - 1];
  }
  return sign + kept.substr(0, kept.size() - 6) + "." + kept.substr(kept.size() - 6);
}

TEST(FixedNotation, ReferenceAgreesWithTable) {
  EXPECT_EQ(reference_fixed(1e23), "99999999999999990000000.000000");
  EXPECT_EQ(reference_fixed(0.1234565), "0.123457");
  EXPECT_EQ(reference_fixed(999999.9999995), "1000000.000000");
  EXPECT_EQ(reference_fixed(-1e-300), "-0.000000");
}

// Random values of every magnitude the shortcuts cover and beyond, either
// sign, whole and fractional.
TEST(FixedNotation, AgreesWithReferenceOnRandomValues) {
  std::mt19937_64 rng(20240601);
  std::uniform_real_distribution<double> exponent(-9.0, 18.0);
  for (int i = 0; i < 300000; ++i) {
    double v = std::pow(10.0, exponent(rng));
    // A third of the values stay as drawn, a third become whole and a third keep two decimals.
    // Small ones round to 0, and negating those gives -0.0.
    if (i % 3 == 1) v = std::round(v);
    if (i % 3 == 2) v = std::round(v * 100.0) / 100.0;
    if (rng() & 1) v = -v;
    ASSERT_EQ(fixed(v), reference_fixed(v)) << std::hexfloat << v;
  }
}

// Values on and next to a half millionth, where the 16-digit rounding
// decides which way the sixth decimal goes.
TEST(FixedNotation, AgreesWithReferenceNearHalfMillionths) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    int digits = 1 + i % 15;  // size of the count of millionths
    double micros = std::floor(std::pow(10.0, digits - 1) *
                               (1.0 + 9.0 * std::generate_canonical<double, 53>(rng)));
    double v = (micros + 0.5) / 1e6;
    // Starts six doubles below the half, so the 13 values tested are the half itself and six
    // neighbours on either side.
    for (int step = 0; step < 6; ++step) v = std::nextafter(v, 0.0);
    for (int step = 0; step <= 12; ++step, v = std::nextafter(v, 1e300))
      ASSERT_EQ(fixed(v), reference_fixed(v)) << std::hexfloat << v;
  }
}

}  // namespace
}  // namespace kalvo
