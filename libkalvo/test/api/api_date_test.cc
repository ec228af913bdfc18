// Dates through the public API: the listing's calendar, and its inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kalvo.h"

namespace {

TEST(ApiDate, KindsAndDays) {
  const double inf = std::numeric_limits<double>::infinity();
  // Both edges of the range are tried with the day beyond them: 2305507 is early, 5373485 far. A
  // fraction is dropped, so 2451604.75 is still 29 February, and 1e100 is blank although it lies
  // past the far edge.
  struct {
    double value;
    int kind, year, month, day;
  } cases[] = {
      {2305508.0, KALVO_DATE_DAY, 1600, 3, 1},
      {2305507.0, KALVO_DATE_EARLY, 0, 0, 0},
      {2447893.0, KALVO_DATE_DAY, 1990, 1, 1},
      {2451604.0, KALVO_DATE_DAY, 2000, 2, 29},
      {2451604.75, KALVO_DATE_DAY, 2000, 2, 29},
      {5373484.0, KALVO_DATE_DAY, 9999, 12, 31},
      {5373485.0, KALVO_DATE_FAR, 0, 0, 0},
      {1e100, KALVO_DATE_BLANK, 0, 0, 0},
      {0.0, KALVO_DATE_EARLY, 0, 0, 0},
      {-inf, KALVO_DATE_EARLY, 0, 0, 0},
      {inf, KALVO_DATE_FAR, 0, 0, 0},
      {NAN, KALVO_DATE_FAR, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Starting from -1 shows that the three are set to 0 when the value is no day.
    int y = -1, m = -1, d = -1;
    EXPECT_EQ(kalvo_date(c.value, &y, &m, &d), c.kind) << c.value;
    EXPECT_EQ(y, c.year) << c.value;
    EXPECT_EQ(m, c.month) << c.value;
    EXPECT_EQ(d, c.day) << c.value;
  }
  int y, m;
  EXPECT_EQ(kalvo_date(2447893.0, &y, &m, nullptr), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_date(2447893.0, nullptr, &m, &y), KALVO_ERR_ARGUMENT);
}

// The listing's text of a date, for each kind of day number.
TEST(ApiDate, TextAsAListingShowsIt) {
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    double value;
    const char* text;
  } cases[] = {
      {2305508.0, "01-03-1600"}, {2447893.0, "01-01-1990"}, {2451604.75, "29-02-2000"},
      {5373484.0, "31-12-9999"}, {5373485.0, "**-**-****"}, {1e100, "  -  -    "},
      {2305507.0, "00-00-0000"}, {-inf, "00-00-0000"},      {NAN, "**-**-****"},
  };
  for (const auto& c : cases) {
    // Eleven x and a NUL: the text is 10 characters without a terminator, so the x at index 10
    // must survive.
    char out[12] = "xxxxxxxxxxx";
    kalvo_date_text(c.value, out);
    EXPECT_EQ(std::string(out, 10), c.text) << c.value;
    EXPECT_EQ(out[10], 'x') << "wrote past the 10 characters";
  }
}

TEST(ApiDate, DayNumberIsTheInverseOnEveryDay) {
  // 1 January 1600 is 31 + 29 = 60 days before 1 March, so its number is one that kalvo_date
  // itself reports as early.
  EXPECT_EQ(kalvo_day_number(1600, 1, 1), 2305448.0);
  EXPECT_EQ(kalvo_day_number(1600, 3, 1), 2305508.0);
  EXPECT_EQ(kalvo_day_number(9999, 12, 31), 5373484.0);
  // Whole numbers of this size are exact in a double, so the steps of 1.0 end on 5373484 itself,
  // after 3,067,977 days.
  for (double n = 2305508.0; n <= 5373484.0; n += 1.0) {
    int y, m, d;
    ASSERT_EQ(kalvo_date(n, &y, &m, &d), KALVO_DATE_DAY);
    ASSERT_EQ(kalvo_day_number(y, m, d), n) << y << "-" << m << "-" << d;
  }
}

TEST(ApiDate, DaysThatDoNotExistGiveZero) {
  // 1900 is no leap year but 2000 is, being divisible by 400.
  const int bad[][3] = {{1599, 12, 31}, {10000, 1, 1}, {2001, 2, 29}, {1900, 2, 29}, {2000, 4, 31},
                        {2000, 0, 1},   {2000, 13, 1}, {2000, 1, 0},  {2000, 1, 32}};
  for (const auto& b : bad) EXPECT_EQ(kalvo_day_number(b[0], b[1], b[2]), 0.0) << b[0] << b[1];
  EXPECT_EQ(kalvo_day_number(2000, 2, 29), 2451604.0);
}

}  // namespace
