// Julian day number to the 10-character date text "DD-MM-YYYY".
#ifndef KALVO_DATE_TEXT_H_
#define KALVO_DATE_TEXT_H_

#include <array>

namespace kalvo {

inline constexpr std::size_t kDateTextSize = 10;
using DateText = std::array<char, kDateTextSize>;

// Converts a stored day number (day 2305508 is 1 March 1600) to its date
// text. Gives "  -  -    " for the blank mark 1.0E+100, "00-00-0000" for any
// value before 1 March 1600 (zero, negatives and -inf included) and
// "**-**-****" for days past 31-12-9999, +inf and NaN. A fraction is
// ignored. Pure, and quick for every input.
DateText date_text(double value);

}  // namespace kalvo

#endif  // KALVO_DATE_TEXT_H_
