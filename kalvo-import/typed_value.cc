/*
 * Turns the typed fields of a record into a type byte or a double, and tells whether a stored
 * variable already says the same as the record. type_letter and record_double go from the record
 * to the value and return a problem as text, empty on success. raw_matches goes the other way,
 * comparing name, type, sizes and value of a kalvo_var with the record and stopping at the first
 * difference. Texts are compared through the Builder's encoder, in a scratch string that the
 * caller lends and that is overwritten.
 */
#include "typed_value.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kalvo {
namespace {

constexpr double kBlankDate = 1.0E+100;

// Does not check bounds: s must hold from + n characters. parse_date tests the size first in its
// condition for this reason.
bool is_digits(std::string_view s, std::size_t from, std::size_t n) {
  for (std::size_t i = from; i < from + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Expects a range that is_digits has accepted. With at most four digits, as used here, the int
// cannot overflow.
int digits(std::string_view s, std::size_t from, std::size_t n) {
  int v = 0;
  for (std::size_t i = from; i < from + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// YYYY-MM-DD, a day of the calendar that the listing shows.
bool parse_date(std::string_view s, double& day) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !is_digits(s, 0, 4) || !is_digits(s, 5, 2) ||
      !is_digits(s, 8, 2))
    return false;
  day = kalvo_day_number(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
  // Before 1 March 1600 a day is no date of the listing's calendar: it would
  // come back as a julian.
  int y, m, d;
  // day has been written even when the answer is false, so the result must be looked at before the
  // number.
  return day != 0 && kalvo_date(day, &y, &m, &d) == KALVO_DATE_DAY;
}

// For infinities and NaN only: a finite 2.0 would come out as "inf". Callers test std::isfinite
// first.
const char* special_of(double x) {
  if (std::isnan(x)) return "nan";
  return x > 0 ? "inf" : "-inf";
}

// Compares bits, not values: 0.0 and -0.0 are equal to == but differ here, so a changed sign of
// zero is noticed.
bool same_double(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

// Tries t encoded against the bytes first, then the bytes decoded against t. Both tries write to
// scratch, so t must not point into it.
bool same_text(const Builder& b, std::string_view t, const char* s, std::size_t n,
               std::string& scratch) {
  if (encode_text(*b.encoder, t, b.page_name, scratch).empty() && scratch.size() == n &&
      std::memcmp(scratch.data(), s, n) == 0)
    return true;
  // Several bytes may stand for one character, or for none (U+FFFD).
  scratch.clear();
  decode_text(*b.encoder, reinterpret_cast<const unsigned char*>(s), n, scratch);
  return scratch == t;
}

namespace {

// Asks what record the stored x would be exported as. A cut value is settled before x is looked
// at, since x then stands for nothing.
bool double_matches(const Record& r, unsigned char type, double x, bool cut) {
  bool plain_null = r.kind == ValueKind::kNull && r.special.empty() && !r.has_julian;
  if (cut) return plain_null;
  if (type == 'N') {
    if (!std::isfinite(x)) return r.kind == ValueKind::kNull && r.special == special_of(x);
    return r.kind == ValueKind::kNumber && same_double(r.number, x);
  }
  int y, m, d;
  switch (kalvo_date(x, &y, &m, &d)) {
    case KALVO_DATE_DAY: {
      // The text must agree to the character, zeros included: year 1999, month 3, day 7 gives
      // "1999-03-07".
      char text[16];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
      return r.kind == ValueKind::kString && r.text == text;
    }
    case KALVO_DATE_BLANK:
      return plain_null;
    default:
      if (!std::isfinite(x)) return r.kind == ValueKind::kNull && r.special == special_of(x);
      return r.kind == ValueKind::kNull && r.has_julian && same_double(r.julian, x);
  }
}

}  // namespace

// A null is read in a fixed order, and the first that applies wins: special text, julian, cut,
// blank date. When absent comes back true, out has not been set. A type other than D is treated as
// N.
std::string record_double(const Record& r, unsigned char type, double& out, bool& absent) {
  absent = false;
  bool date = type == 'D';
  switch (r.kind) {
    case ValueKind::kNumber:
      if (date) return "a D value is a date text or null";
      out = r.number;
      return {};
    case ValueKind::kString:
      if (!date) return "an N value is a number or null";
      if (!parse_date(r.text, out)) return "bad date '" + std::string(r.text) + "'";
      return {};
    case ValueKind::kBool:
      return date ? "a D value is a date text or null" : "an N value is a number or null";
    case ValueKind::kNull:
      break;
  }
  if (!r.special.empty()) {
    if (r.special == "nan") {
      out = std::numeric_limits<double>::quiet_NaN();
    } else if (r.special == "inf" || r.special == "-inf") {
      out = r.special[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    } else {
      return "bad text '" + std::string(r.special) + "' (nan, inf or -inf)";
    }
    return {};
  }
  // A julian on an N record is passed over, and the record is then judged as a null without a
  // text.
  if (date && r.has_julian) {
    // The export keeps only the days outside the calendar as julian.
    int y, m, d;
    int kind = kalvo_date(r.julian, &y, &m, &d);
    if (kind == KALVO_DATE_DAY || kind == KALVO_DATE_BLANK)
      return "julian inside the calendar's range: give the date itself";
    out = r.julian;
    return {};
  }
  if (r.cut) {
    absent = true;
    return {};
  }
  if (date) {
    out = kBlankDate;
    return {};
  }
  return "a null N value needs its text (nan, inf or -inf)";
}

bool raw_matches(const Builder& b, const Record& r, const kalvo_var* v, std::string& scratch) {
  std::size_t len;
  const char* name = kalvo_var_name(v, &len);
  unsigned char type = static_cast<unsigned char>(kalvo_var_type(v));
  char type_byte = static_cast<char>(type);
  // Type 0 is compared as a text of no bytes, so it matches an empty type field and not a NUL
  // character.
  if (!same_text(b, r.name, name, len, scratch) ||
      !same_text(b, r.type, &type_byte, type != 0 ? 1 : 0, scratch))
    return false;
  // A size the record leaves out is taken from v itself and so cannot cause a mismatch.
  long long width = r.has_width ? r.width : kalvo_var_width(v);
  long long decimals = r.has_decimals ? r.decimals : kalvo_var_decimals(v);
  bool same_sizes = width == kalvo_var_width(v) && decimals == kalvo_var_decimals(v);
  // A C width and decimals say the stored length (decimals without a width
  // say nothing); a text that has grown past it has grown it.
  if (!same_sizes && type == 'C' && !r.has_width) same_sizes = true;
  if (!same_sizes && type == 'C') {
    kalvo_var_text(v, &len);
    // The two sizes form one length: decimals 1 and width 4 give 1 * 256 + 4 + 1 = 261. A text of
    // 300 bytes has outgrown that and the difference is accepted; one of 261 bytes has not.
    same_sizes = decimals * 256 + width + 1 < static_cast<long long>(len);
  }
  if (!same_sizes) return false;
  bool cut = kalvo_var_cut(v) != 0;
  switch (type) {
    case 'C': {
      const char* text = kalvo_var_text(v, &len);
      return r.kind == ValueKind::kString && same_text(b, r.text, text, len, scratch);
    }
    case 'N':
    case 'D':
      return double_matches(r, type, kalvo_var_number(v), cut);
    case 'L':
      return cut ? r.kind == ValueKind::kNull
                 : r.kind == ValueKind::kBool && r.logical == (kalvo_var_logical(v) != 0);
    default:
      return r.kind == ValueKind::kNull;
  }
}

std::string type_letter(const Builder& b, const Record& r, unsigned char& type) {
  if (ascii_type(b, r, type)) return {};
  std::string letter;
  if (std::string p = encode_text(*b.encoder, r.type, b.page_name, letter); !p.empty())
    return "type: " + p;
  // A NUL letter is the empty type, as the export writes it.
  if (letter.size() == 1 && letter[0] == '\0') return "type holds a NUL (the empty type is \"\")";
  // ascii_type turns 0x7F away, but this path accepts it. type is written only on success.
  if (letter.size() > 1 || (letter.size() == 1 && static_cast<unsigned char>(letter[0]) > 0x7F))
    return "type '" + std::string(r.type) + "' is not one ASCII letter";
  type = letter.empty() ? 0 : static_cast<unsigned char>(letter[0]);
  return {};
}

}  // namespace kalvo
