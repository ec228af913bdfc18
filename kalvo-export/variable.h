// One variable of a memory file, read and typed, as the writers get it.
// Its bytes belong to the reader that gave it (kalvo.h): they stay valid
// until the reader's next variable.
#ifndef KALVO_EXPORT_VARIABLE_H_
#define KALVO_EXPORT_VARIABLE_H_

#include <cstddef>

#include "kalvo.h"

namespace kalvo {

// A day from 1 March 1600 to 31 December 9999 (kalvo_date's KALVO_DATE_DAY).
struct Date {
  unsigned year;
  unsigned month;
  unsigned day;
};

enum class ValueKind : unsigned char {
  kNull,     // no value: an other letter, a cut value, a blank or odd date, NaN or inf
  kText,     // C: text, text_len (code-page bytes, no NUL)
  kNumber,   // N: number, finite
  kDate,     // D: date (kind kDate)
  kLogical,  // L: logical
};

// The form of a double that has none as a number.
enum class Special : unsigned char { kNone, kNan, kInf, kMinusInf };

struct Variable {
  std::size_t position;       // 1 for the first variable of its file
  const unsigned char* name;  // KALVO_NAME_MAX bytes may be read, name_len of them the name
  std::size_t name_len;
  unsigned char type;  // the letter, bit 7 cleared; 0 for a NUL type byte
  int width;           // as the listing shows them
  int decimals;
  ValueKind kind;
  const unsigned char* text;  // kText
  std::size_t text_len;
  double number;    // kNumber
  Date date;        // kDate
  bool logical;     // kLogical
  Special special;  // "text": nan, inf or -inf for a number or a date that has no other form
  bool has_julian;  // "julian": a date outside the calendar's range, kept as its number
  double julian;
  bool cut;  // the value was cut short by the end of the file
  // --raw (set only then): the KALVO_HEADER_SIZE stored header bytes and the
  // value bytes present.
  const unsigned char* header;
  const unsigned char* value;
  std::size_t value_len;
};

}  // namespace kalvo

#endif  // KALVO_EXPORT_VARIABLE_H_
