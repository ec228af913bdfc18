// The shortest text that reads back as exactly the same double.
#ifndef KALVO_EXPORT_SHORTEST_NUMBER_H_
#define KALVO_EXPORT_SHORTEST_NUMBER_H_

#include <cstddef>

namespace kalvo {

// Room that any finite double needs: "-2.2250738585072014e-308" and more.
inline constexpr std::size_t kNumberMax = 32;

// Writes d (finite) as std::to_chars(p, p + kNumberMax, d) does, byte for
// byte: the fewest significant digits that read back as d, in fixed or
// scientific notation, whichever is shorter (fixed on a tie). Amounts of up
// to four decimals and fifteen significant digits, the usual values, are
// written without the general algorithm. Any of the kNumberMax bytes at p
// may be written. Returns the end.
char* put_shortest(char* p, double d);

// The number text of the export: put_shortest's, but "-0.0" for negative
// zero, which std::to_chars writes "-0", a text that JSON parsers read as
// the integer 0. Both read back as the same double.
char* put_number(char* p, double d);

}  // namespace kalvo

#endif  // KALVO_EXPORT_SHORTEST_NUMBER_H_
