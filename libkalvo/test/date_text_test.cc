#include "date_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace kalvo {
namespace {

std::string text(double v) {
  DateText t = date_text(v);
  return std::string(t.begin(), t.end());
}

struct DateCase {
  double value;
  const char* expected;
};

TEST(DateText, CalendarTable) {
  const double inf = std::numeric_limits<double>::infinity();
  const DateCase cases[] = {
      {2305508.0, "01-03-1600"},
      {2305507.0, "00-00-0000"},
      {2305507.9, "00-00-0000"},
      {0.0, "00-00-0000"},
      {-0.0, "00-00-0000"},
      {-5.0, "00-00-0000"},
      {-inf, "00-00-0000"},
      {1.0e100, "  -  -    "},
      {2415079.0, "28-02-1900"},
      {2415080.0, "01-03-1900"},
      {2440588.0, "01-01-1970"},
      {2447893.0, "01-01-1990"},
      {2450143.0, "29-02-1996"},
      {2451545.0, "01-01-2000"},
      {2451545.5, "01-01-2000"},
      {2451604.0, "29-02-2000"},
      {2451605.0, "01-03-2000"},
      {2305507.0 + 2 * 146097.0, "29-02-2400"},  // last day of the second four centuries
      {2488129.0, "01-03-2100"},
      {5373484.0, "31-12-9999"},
      {5373484.9, "31-12-9999"},
      {5373485.0, "**-**-****"},
      {1e99, "**-**-****"},
      {1e101, "**-**-****"},
      {inf, "**-**-****"},
      {std::nan(""), "**-**-****"},
      {-std::nan(""), "**-**-****"},
  };
  for (const DateCase& c : cases) EXPECT_EQ(text(c.value), c.expected) << c.value;
}

// A time of day on a leap day must not push the date to 1 March.
TEST(DateText, FractionOnLeapDayKeepsLeapDay) {
  EXPECT_EQ(text(2450143.5), "29-02-1996");
  EXPECT_EQ(text(2451604.75), "29-02-2000");
}

// The host's log10, rounded to a double: on i386's x87 it comes back in 80
// bits, and a comparison made on those can differ from one made on a double.
double log10_as_double(double v) {
  volatile double l = std::log10(v);
  return l;
}

// Neighbours of 1.0E+100 whose logarithm rounds to 100 are blank too, and
// only they: every double for 200 steps either side, against log10.
TEST(DateText, BlankMarkIsRecognisedByItsLogarithm) {
  double v = 1.0e100;
  for (int i = 0; i < 200; ++i) v = std::nextafter(v, 0.0);
  int blank = 0, other_below = 0, other_above = 0;
  for (int i = -200; i <= 200; ++i, v = std::nextafter(v, 2.0e100)) {
    bool want = log10_as_double(v) == 100.0;
    EXPECT_EQ(text(v), want ? "  -  -    " : "**-**-****") << i << " steps from 1.0E+100";
    blank += want;
    other_below += !want && i < 0;
    other_above += !want && i > 0;
  }
  // The walk spans the whole blank run and reaches past both its ends.
  EXPECT_GT(blank, 2);
  EXPECT_GT(other_below, 0);
  EXPECT_GT(other_above, 0);
}

// Every whole day from 1 March 1600 to 31 December 9999 against a civil
// calendar computed another way.
TEST(DateText, EveryDayMatchesProlepticGregorian) {
  using namespace std::chrono;
  // Julian day 2440588 is 1970-01-01, day 0 of sys_days.
  for (long jd = 2305508; jd <= 5373484; ++jd) {
    year_month_day ymd{sys_days{days{jd - 2440588}}};
    char want[32];
    std::snprintf(want, sizeof want, "%02u-%02u-%04d", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
    ASSERT_EQ(text(static_cast<double>(jd)), want) << "day " << jd;
  }
}

// Consecutive doubles from 2^80 up, each a different far date.
TEST(DateText, HugeValuesAnswerAtOnce) {
  auto start = std::chrono::steady_clock::now();
  double v = std::ldexp(1.0, 80);
  for (int i = 0; i < 100000; ++i, v = std::nextafter(v, 2 * v)) {
    EXPECT_EQ(text(v), "**-**-****");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace kalvo
