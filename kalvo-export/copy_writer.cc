// SQL for PostgreSQL that its COPY loads: the table as in the standard
// dialect, then every row in one COPY ... FROM stdin of the text format
// (a tab between the columns, \N for NULL, backslash escapes), ended by
// \. on a line of its own, all in one transaction. psql reads the rows
// from the same input as the statements, so that psql -f FILE loads them,
// as psql <FILE does. PostgreSQL reads such rows far faster than it parses
// the values of INSERTs.
#include "formats.h"
#include "put.h"
#include "sql_table.h"

namespace kalvo {

void copy_start(Writer& w) {
  const std::string n(w.line_end);
  // The rows are UTF-8 whatever the client's locale says.
  std::string head = "SET client_encoding TO 'UTF8';" + n + "BEGIN;" + n + table_statements(w) +
                     "COPY " + w.table + " (" + column_list(w) + ") FROM stdin;" + n;
  out_bytes(*w.out, head.data(), head.size());
}

void copy_begin_file(Writer& w, const std::string& title) {
  set_file_prefix(w, title_text(w, "", title, "\t"));
}

void copy_variable(Writer& w, const Variable& v) {
  TextOut& o = *w.out;
  const EscapeTable& e = w.escape;
  char* p = begin_record(w);
  p = put_position(p, w, v.position);
  *p++ = '\t';
  p = put_name(p, e, v.name, v.name_len);
  p = put_type_field(p, w, v);
  p = put_sizes(p, v, "\t");
  *p++ = '\t';
  // character_value, numeric_value, date_value, logical_value.
  switch (v.kind) {
    case ValueKind::kText:
      p = put(put_text(o, p, e, v.text, v.text_len), "\t\\N\t\\N\t\\N\t");
      break;
    case ValueKind::kNumber:
      p = put(put_number(put(p, "\\N\t"), number_of(v, w.style)), "\t\\N\t\\N\t");
      break;
    case ValueKind::kDate:
      p = put(put_iso_date(put(p, "\\N\t\\N\t"), v.date), "\t\\N\t");
      break;
    case ValueKind::kLogical:
      p = put(put(p, "\\N\t\\N\t\\N\t"), v.logical ? "t\t" : "f\t");
      break;
    case ValueKind::kNull:
      p = put(p, "\\N\t\\N\t\\N\t\\N\t");
      break;
  }
  // text, julian, cut: mostly \N, \N, f.
  if (v.special == Special::kNone && !v.has_julian && !v.cut) {
    p = put(p, "\\N\t\\N\tf");
  } else {
    p = v.special != Special::kNone ? put(put_special(p, v.special), "\t") : put(p, "\\N\t");
    p = v.has_julian ? put_number(p, v.julian) : put(p, "\\N");
    p = put(p, v.cut ? "\tt" : "\tf");
  }
  out_commit_to(o, put_line_end(p, w));
  ++w.variables;
}

void copy_finish(Writer& w) {
  const std::string n(w.line_end);
  std::string tail = "\\." + n + "COMMIT;" + n;
  out_bytes(*w.out, tail.data(), tail.size());
}

}  // namespace kalvo
