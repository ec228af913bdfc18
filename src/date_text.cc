#include "date_text.h"

#include <cmath>

namespace kalvo {
namespace {

constexpr double kEpoch = 2305508.0;  // 1 March 1600
constexpr double kLastDay = 5373484.0;  // 31 December 9999
constexpr double kOneYear = 365.0;
constexpr double kFourYears = 1461.0;
constexpr double kOneCentury = kFourYears * 25.0 - 1.0;
constexpr double kFourCenturies = kOneCentury * 4.0 + 1.0;
constexpr double kBlankMark = 100.0;

// Month lengths from March; February is never consulted, because what is
// left after January always lies within it.
constexpr double kMonthDays[11] = {31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31};

DateText fixed_text(const char (&s)[kDateTextSize + 1]) {
  DateText t;
  for (std::size_t i = 0; i < kDateTextSize; ++i) t[i] = s[i];
  return t;
}

void put2(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

DateText date_text(double value) {
  // The blank mark is recognised by its logarithm, which also takes the few
  // doubles next to 1.0E+100 whose logarithm rounds to 100. Only values
  // above 1e99 can pass, so the logarithm is skipped for ordinary dates.
  if (value > 1e99 && std::log10(value) == kBlankMark) return fixed_text("  -  -    ");
  if (value < kEpoch) return fixed_text("00-00-0000");
  // Far dates, +inf and NaN (which fails every comparison) stop here, so the
  // counting loops below never run more than a few times.
  if (!(value < kLastDay + 1.0)) return fixed_text("**-**-****");

  // Dropping the fraction up front makes the exact tests for the last day
  // of a cycle hold for a 29 February with a time of day too.
  double days = std::trunc(value) - kEpoch;
  int year = 1600;
  int month = 3;
  int day = 1;
  bool leap_day = false;

  while (days >= kFourCenturies) {
    days -= kFourCenturies;
    year += 400;
  }
  // Whole numbers throughout, so exact equality is the right test.
  if (days == kFourCenturies - 1.0) {
    year += 400;
    days = 0;
    leap_day = true;
  }
  while (days >= kOneCentury) {
    days -= kOneCentury;
    year += 100;
    leap_day = false;
  }
  while (days >= kFourYears) {
    days -= kFourYears;
    year += 4;
  }
  if (days == kFourYears - 1.0) {
    year += 4;
    days = 0;
    leap_day = true;
  }
  if (leap_day) {
    day = 29;
    month = 2;
  }
  while (days >= kOneYear) {
    days -= kOneYear;
    year += 1;
  }
  for (double length : kMonthDays) {
    if (days < length) break;
    days -= length;
    if (++month == 13) {
      month = 1;
      ++year;
    }
  }
  day = static_cast<int>(day + days);

  DateText t;
  put2(&t[0], day);
  t[2] = '-';
  put2(&t[3], month);
  t[5] = '-';
  put2(&t[6], year / 100);
  put2(&t[8], year % 100);
  return t;
}

}  // namespace kalvo
