// SQL that SQLite and PostgreSQL both load: one table with a typed column
// for each kind of value, and one INSERT per variable, in one transaction.
#include <cmath>

#include "formats.h"
#include "put.h"

namespace kalvo {
namespace {

// A string literal of at most kInlineText bytes.
char* put_string(char* p, const EscapeTable& e, const unsigned char* s, std::size_t n) {
  *p++ = '\'';
  p = put_escaped(p, e, s, n);
  *p++ = '\'';
  return p;
}

// A number, as a literal. A negative zero is given as a string cast to the
// type: "-0" would be the integer zero, which has no sign.
char* put_sql_number(char* p, double d) {
  if (d == 0 && std::signbit(d)) return put(p, "CAST('-0' AS DOUBLE PRECISION)");
  return put_number(p, d);
}

}  // namespace

void sql_start(Writer& w) {
  const std::string n(w.line_end);
  std::string head = "BEGIN;" + n + "CREATE TABLE IF NOT EXISTS " + w.table + " (" + n +
                     "  \"file\" TEXT NOT NULL," + n + "  \"position\" INTEGER NOT NULL," + n +
                     "  \"name\" TEXT NOT NULL," + n + "  \"type\" TEXT NOT NULL," + n +
                     "  \"width\" INTEGER NOT NULL," + n + "  \"decimals\" INTEGER NOT NULL," + n +
                     "  \"character_value\" TEXT," + n + "  \"numeric_value\" DOUBLE PRECISION," +
                     n + "  \"date_value\" DATE," + n + "  \"logical_value\" BOOLEAN," + n +
                     "  \"text\" TEXT," + n + "  \"julian\" DOUBLE PRECISION," + n +
                     "  \"cut\" BOOLEAN NOT NULL" + n + ");" + n;
  out_bytes(*w.out, head.data(), head.size());
}

void sql_begin_file(Writer& w, const std::string& title) {
  set_file_prefix(w, title_text(w, "INSERT INTO " + w.table + " VALUES ('", title, "', "));
}

void sql_variable(Writer& w, const Variable& v) {
  TextOut& o = *w.out;
  const EscapeTable& e = w.escape;
  char* p = begin_record(w);
  p = put_count(p, v.position);
  p = put(p, ", ");
  p = put_string(p, e, v.name, v.name_len);
  p = put(p, ", ");
  p = put_string(p, e, &v.type, v.type != 0 ? 1 : 0);
  p = put(p, ", ");
  p = put_sizes(p, v, ", ");
  p = put(p, ", ");
  // character_value, numeric_value, date_value, logical_value
  p = v.kind == ValueKind::kText ? put_quoted_text(o, p, e, v.text, v.text_len, '\'')
                                 : put(p, "NULL");
  p = put(p, ", ");
  p = v.kind == ValueKind::kNumber ? put_sql_number(p, number_of(v, w.style)) : put(p, "NULL");
  p = put(p, ", ");
  if (v.kind == ValueKind::kDate) {
    *p++ = '\'';
    p = put_iso_date(p, v.date);
    *p++ = '\'';
  } else {
    p = put(p, "NULL");
  }
  p = put(p, ", ");
  if (v.kind == ValueKind::kLogical) {
    p = v.logical ? put(p, "TRUE") : put(p, "FALSE");
  } else {
    p = put(p, "NULL");
  }
  p = put(p, ", ");
  if (v.special != Special::kNone) {
    *p++ = '\'';
    p = put_special(p, v.special);
    *p++ = '\'';
  } else {
    p = put(p, "NULL");
  }
  p = put(p, ", ");
  p = v.has_julian ? put_sql_number(p, v.julian) : put(p, "NULL");
  p = put(p, ", ");
  p = v.cut ? put(p, "TRUE") : put(p, "FALSE");
  p = put(p, ");");
  p = put_line_end(p, w);
  out_commit_to(o, p);
}

void sql_finish(Writer& w) {
  std::string tail = "COMMIT;";
  tail += w.line_end;
  out_bytes(*w.out, tail.data(), tail.size());
}

}  // namespace kalvo
