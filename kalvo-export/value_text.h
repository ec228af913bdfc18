// The text of the values that are no texts: counts, small numbers, dates,
// logicals, nulls and the numbers rounded as the listing shows them.
#ifndef KALVO_EXPORT_VALUE_TEXT_H_
#define KALVO_EXPORT_VALUE_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string>

#include "options.h"
#include "put.h"
#include "shortest_number.h"
#include "variable.h"

namespace kalvo {

// -1 to 255, as the width and decimals columns hold: from a table of texts
// padded to 4 bytes.
struct SmallNumbers {
  char text[257][4];
  unsigned char len[257];
};
extern const SmallNumbers kSmallNumbers;
[[gnu::always_inline]] inline char* put_small(char* p, int v) {
  std::memcpy(p, kSmallNumbers.text[v + 1], 4);
  return p + kSmallNumbers.len[v + 1];
}

// The width and decimals columns, with between between them.
template <std::size_t N>
[[gnu::always_inline]] inline char* put_sizes(char* p, const Variable& v,
                                              const char (&between)[N]) {
  p = put_small(p, v.width);
  std::memcpy(p, between, N - 1);
  return put_small(p + N - 1, v.decimals);
}

// A count, such as the position of a variable in its file.
char* put_count(char* p, std::size_t v);

// "-MM-DD" of each month and day, at month * 32 + day, padded to 8 bytes.
struct MonthDays {
  char text[13 * 32][8];
};
extern const MonthDays kMonthDays;

// YYYY-MM-DD, and 2 bytes of padding after it.
[[gnu::always_inline]] inline char* put_iso_date(char* p, const Date& d) {
  put_pair(p, d.year / 100);
  put_pair(p + 2, d.year % 100);
  std::memcpy(p + 4, kMonthDays.text[d.month * 32 + d.day], 8);
  return p + 10;
}

// The text of a special double: nan, inf or -inf (nothing for kNone).
char* put_special(char* p, Special s);

// d as the listing shows it (fixed notation, six decimals) rounded half
// away from zero to at most decimals of them, read back as a double: the
// figure that the application showed, not the value stored.
double rounded_number(double d, int decimals);

// How a format writes the values put_scalar writes.
struct ValueStyle {
  char date_quote = 0;  // what encloses a date, or 0
  bool round = false;   // numbers through rounded_number
  // What a null is, ready to copy (made from at most kNullMax bytes, each
  // at most 3 in UTF-8, and its quotes),
  // padded with NULs for a fixed-size copy.
  char null_text[3 * kNullMax + 2 + 16] = {};
  std::size_t null_len = 0;
};

// Sets what a null is.
void set_null_text(ValueStyle& s, const std::string& text);

// The null text of the style; the room at p holds 16 bytes more.
[[gnu::always_inline]] inline char* put_null(char* p, const ValueStyle& s) {
  if (s.null_len <= 16) {
    std::memcpy(p, s.null_text, 16);
  } else {
    std::memcpy(p, s.null_text, s.null_len);
  }
  return p + s.null_len;
}

// The number of v (kNumber) as the style writes it.
[[gnu::always_inline]] inline double number_of(const Variable& v, const ValueStyle& s) {
  return s.round ? rounded_number(v.number, v.decimals) : v.number;
}

// The value of v when it is no text: a number, a date, a logical (true or
// false) or the null text. Returns the end.
[[gnu::always_inline]] inline char* put_scalar(char* p, const Variable& v, const ValueStyle& s) {
  switch (v.kind) {
    case ValueKind::kNumber:
      return put_number(p, number_of(v, s));
    case ValueKind::kDate:
      if (s.date_quote == 0) return put_iso_date(p, v.date);
      *p++ = s.date_quote;
      p = put_iso_date(p, v.date);
      *p++ = s.date_quote;
      return p;
    case ValueKind::kLogical:
      return v.logical ? put(p, "true") : put(p, "false");
    case ValueKind::kText:  // written by the format itself
    case ValueKind::kNull:
      break;
  }
  return put_null(p, s);
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_VALUE_TEXT_H_
