/*
 * Checks the text format_fixed gives for doubles: six decimals, taken from at most 16 significant
 * digits. The tests go through one helper that supplies a buffer of kFixedMaxSize. A table pins
 * rounding, signs and non-finite values; the rest cover the ends of the range and agreement with
 * snprintf.
 */
#include "platform/fixed_notation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kalvo {
namespace {

std::string fixed(double v) {
  char buf[kFixedMaxSize];
  // The return value marks where the text ends, so buf needs no terminating zero.
  return std::string(buf, format_fixed(v, buf));
}

struct FixedCase {
  double value;
  const char* expected;
};

TEST(FixedNotation, Table) {
  const double inf = std::numeric_limits<double>::infinity();
  // Negative zero loses its sign, but a negative value that rounds to zero keeps it, as -1e-300
  // does. 1e15 + 0.3 loses its fraction because 16 digits are used up before the point.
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
      {9.9999999999999995e22, "99999999999999990000000.000000"},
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
  // 309 digits, the point and six decimals make 316 characters; the minus sign below makes 317,
  // which the buffer must hold.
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

}  // namespace
}  // namespace kalvo
