// Day numbers and calendar dates, through civil_date (date_text.h), the
// conversion that the listing uses.
#include <cstring>

#include "date_text.h"
#include "kalvo.h"

using namespace kalvo;

namespace {

constexpr double kUnixEpochDay = 2440588.0;  // the day number of 1970-01-01

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to the date, in the proleptic Gregorian calendar,
// counting years from March so that a leap day ends its year (Hinnant,
// "chrono-Compatible Low-Level Date Algorithms").
long days_from_civil(int y, int m, int d) {
  y -= m <= 2;
  long era = y / 400;  // y is positive here
  long yoe = y - era * 400;
  long doy = (153L * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

extern "C" {

int kalvo_date(double day_number, int* year, int* month, int* day) {
  if (year == nullptr || month == nullptr || day == nullptr) return KALVO_ERR_ARGUMENT;
  CivilDate c = civil_date(day_number);
  bool is_day = c.kind == DateKind::kDate;
  *year = is_day ? static_cast<int>(c.year) : 0;
  *month = is_day ? static_cast<int>(c.month) : 0;
  *day = is_day ? static_cast<int>(c.day) : 0;
  switch (c.kind) {
    case DateKind::kDate:
      return KALVO_DATE_DAY;
    case DateKind::kBlank:
      return KALVO_DATE_BLANK;
    case DateKind::kEarly:
      return KALVO_DATE_EARLY;
    case DateKind::kFar:
      break;
  }
  return KALVO_DATE_FAR;
}

double kalvo_day_number(int year, int month, int day) {
  if (year < 1600 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, month))
    return 0.0;
  return kUnixEpochDay + static_cast<double>(days_from_civil(year, month, day));
}

void kalvo_date_text(double day_number, char out[10]) {
  DateText t = date_text(day_number);
  std::memcpy(out, t.data(), t.size());
}

}  // extern "C"
