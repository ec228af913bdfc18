// Fixed notation with six decimals, as the MS-DOS C runtime printed doubles.
#ifndef KALVO_FE_FIXED_NOTATION_H_
#define KALVO_FE_FIXED_NOTATION_H_

#include <cstddef>

namespace kalvo {

// Large enough for -DBL_MAX: 309 integer digits, the point and six decimals.
inline constexpr std::size_t kFixedMaxSize = 320;

// Writes value to out (at least kFixedMaxSize bytes, not NUL-terminated) and
// returns the length. The value is first rounded to 16 significant digits,
// every later digit taken as 0, and that decimal text is then rounded half
// away from zero at the sixth decimal. Minus zero gives 0.000000; any other
// negative keeps its sign even when it rounds to zero. Infinities give inf
// and -inf, a NaN gives nan.
std::size_t format_fixed(double value, char* out);

}  // namespace kalvo

#endif  // KALVO_FE_FIXED_NOTATION_H_
