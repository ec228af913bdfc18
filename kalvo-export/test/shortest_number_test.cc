// The quick path for short decimals must give std::to_chars's bytes exactly.
#include "shortest_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace kalvo {
namespace {

std::string ours(double d) {
  char buf[kNumberMax];
  return std::string(buf, put_shortest(buf, d));
}

std::string reference(double d) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, d).ptr);
}

void expect_same(double d) { ASSERT_EQ(ours(d), reference(d)) << std::hexfloat << d; }

// Where the quick path changes its mind: fixed against scientific, the
// fifteen-digit limit, the fourth decimal, and values just next to them.
TEST(ShortestNumber, EdgesMatchToChars) {
  const double edges[] = {0.0,
                          1.0,
                          10.0,
                          99999.0,
                          100000.0,
                          120000.0,
                          123000.0,
                          1e14,
                          999999999999999.0,
                          1e15,
                          1e15 + 2,
                          123456789012345.0,
                          12345678901.2345,
                          99999999999.9999,
                          99999999999.99995,
                          9.9999e10,
                          1e11,
                          1e11 + 0.5,
                          1e10,
                          123456.0,
                          100000.5,
                          1200000.0,
                          25000000.0,
                          0.1,
                          0.05,
                          0.001,
                          0.0001,
                          0.0005,
                          0.0012,
                          0.00125,
                          1.15,
                          2.675,
                          1e-5,
                          0.1234565,
                          123.45,
                          3.141592653589793,
                          1e23,
                          std::ldexp(1.0, 53),
                          std::ldexp(1.0, 53) + 2,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min()};
  for (double e : edges) {
    double down = e, up = e;
    for (int i = 0; i < 3; ++i) {
      expect_same(down);
      expect_same(-down);
      expect_same(up);
      down = std::nextafter(down, 0.0);
      up = std::nextafter(up, 1e300);
    }
  }
}

// Round numbers: a few significant digits and then zeros, where the
// scientific form wins by a character or ties.
TEST(ShortestNumber, RoundNumbersMatchToChars) {
  for (double digits : {1.0, 12.0, 123.0, 1234.0, 12345.0, 123456.0, 1234567.0}) {
    for (double d = digits; d < 1e17; d *= 10) {
      expect_same(d);
      expect_same(-d);
      expect_same(d / 1e4);
    }
  }
}

// Hundredths, thirds and ten-thousandths in a sweep, and multiples of
// 100000, where the quick path hands over to scientific notation or to
// the general algorithm.
TEST(ShortestNumber, SweepsMatchToChars) {
  for (int k = 0; k <= 300000; ++k) {
    expect_same(k / 100.0);
    expect_same(-k / 3.0);
    expect_same(k / 10000.0);
    expect_same(k * 100000.0);
    expect_same(k * 333333.0 + 0.25);
  }
}

// Amounts of every size with 0 to 6 decimals, the quick path's ground and
// just beyond it, then any bit pattern at all.
TEST(ShortestNumber, RandomValuesMatchToChars) {
  std::mt19937_64 rng(1010);
  const double scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  for (int i = 0; i < 1000000; ++i) {
    int digits = 1 + static_cast<int>(rng() % 17);
    auto m = static_cast<double>(rng() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
    double d = m / scale[rng() % 7];
    if (rng() & 1) d = -d;
    expect_same(d);
    expect_same(std::nextafter(d, 1e300));
  }
  for (int i = 0; i < 1000000; ++i) {
    double d = std::bit_cast<double>(rng());
    if (std::isfinite(d)) expect_same(d);
  }
}

}  // namespace
}  // namespace kalvo
