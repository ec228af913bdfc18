#include "date_text.h"

#include <cmath>
#include <cstdint>

namespace kalvo {
namespace {

constexpr double kEpoch = 2305508.0;  // 1 March 1600
constexpr double kLastDay = 5373484.0;  // 31 December 9999
constexpr double kBlankMark = 100.0;

constexpr std::uint32_t kFourCenturies = 146097;  // days
constexpr std::uint32_t kOneCentury = 36524;
constexpr std::uint32_t kFourYears = 1461;

DateText fixed_text(const char (&s)[kDateTextSize + 1]) {
  DateText t;
  for (std::size_t i = 0; i < kDateTextSize; ++i) t[i] = s[i];
  return t;
}

void put2(char* p, std::uint32_t v) {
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
  // Far dates, +inf and NaN (which fails every comparison) stop here.
  if (!(value < kLastDay + 1.0)) return fixed_text("**-**-****");

  // Whole days since 1 March 1600; the fraction (a time of day) is dropped
  // first, so it can never move a date. The subtraction is exact.
  auto days = static_cast<std::uint32_t>(value - kEpoch);
  // Years counted from March put each leap day at the end of its year.
  // Taking out of the day of the 400-year cycle the leap days before it
  // (one per 1460 days, but none per 36524-day century, and one more on the
  // cycle's last day) leaves whole 365-day years.
  std::uint32_t cycle = days / kFourCenturies;
  std::uint32_t day_of_cycle = days % kFourCenturies;
  std::uint32_t year_of_cycle = (day_of_cycle - day_of_cycle / (kFourYears - 1) +
                                 day_of_cycle / kOneCentury - day_of_cycle / (kFourCenturies - 1)) /
                                365;
  std::uint32_t day_of_year =
      day_of_cycle - (365 * year_of_cycle + year_of_cycle / 4 - year_of_cycle / 100);
  std::uint32_t month_from_march = (5 * day_of_year + 2) / 153;  // 0 is March
  std::uint32_t day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  std::uint32_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  std::uint32_t year = 1600 + 400 * cycle + year_of_cycle + (month <= 2 ? 1 : 0);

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
