// Julian day number to the 10-character date text "DD-MM-YYYY".
#ifndef KALVO_DATE_TEXT_H_
#define KALVO_DATE_TEXT_H_

#include <array>
#include <cstdint>

namespace kalvo {

inline constexpr std::size_t kDateTextSize = 10;
using DateText = std::array<char, kDateTextSize>;

// What a stored day number stands for.
enum class DateKind : std::uint8_t {
  kDate,   // a day from 1 March 1600 to 31 December 9999
  kBlank,  // the blank mark 1.0E+100
  kEarly,  // before 1 March 1600: zero, negatives and -inf included
  kFar,    // past 31 December 9999, +inf and NaN
};

struct CivilDate {
  DateKind kind;
  std::uint32_t day;    // 1 to 31, for kDate only
  std::uint32_t month;  // 1 to 12
  std::uint32_t year;   // 1600 to 9999
};

// The calendar date of a stored day number (day 2305508 is 1 March 1600) in
// the proleptic Gregorian calendar. A fraction (a time of day) is dropped,
// also on a 29 February. Pure, and quick for every input.
CivilDate civil_date(double value);

// Converts a stored day number (day 2305508 is 1 March 1600) to its date
// text. Gives "  -  -    " for the blank mark 1.0E+100, "00-00-0000" for any
// value before 1 March 1600 (zero, negatives and -inf included) and
// "**-**-****" for days past 31-12-9999, +inf and NaN. A fraction is
// ignored. Pure, and quick for every input.
DateText date_text(double value);

}  // namespace kalvo

#endif  // KALVO_DATE_TEXT_H_
