// SQL that SQLite and PostgreSQL load, or MariaDB and MySQL in their
// dialect: one table with a typed column for each kind of value, and
// multi-row INSERTs, all in one transaction. PostgreSQL's dialect, with
// its COPY, is copy_writer.cc.
#include <cmath>
#include <cstring>

#include "formats.h"
#include "put.h"
#include "sql_table.h"

namespace kalvo {
namespace {

// A number, as a literal. A negative zero is given as a string cast to the
// type: "-0" would be the integer zero, which has no sign. MySQL's dialect
// has no such cast; there the negated double literal keeps the sign (where
// the server keeps one: MariaDB stores it as zero).
char* put_sql_number(char* p, const Writer& w, double d) {
  if (d == 0 && std::signbit(d)) {
    if (w.how.dialect == SqlDialect::kMysql) return put(p, "-0e0");
    return put(p, "CAST('-0' AS DOUBLE PRECISION)");
  }
  return put_number(p, d);
}

// A text that holds CRs, in the standard dialect: each CR ends its literal,
// and a new one continues it after || (escape_table.cc). SQLite parses an
// expression of at most 1,000 operators in depth, so every kCrGroup CRs
// the chain so far is closed in parentheses: 65,535 CRs make 256 groups of
// 256. Returns the end, with kTailRoom after it.
constexpr std::size_t kCrGroup = 256;
char* put_text_with_crs(Writer& w, char* p, const unsigned char* s, std::size_t n) {
  TextOut& o = *w.out;
  out_commit_to(o, put(p, "('"));
  const unsigned char* end = s + n;
  for (std::size_t crs = 1;; ++crs) {
    const auto* cr =
        static_cast<const unsigned char*>(std::memchr(s, '\r', static_cast<std::size_t>(end - s)));
    out_escaped(o, w.escape, s, static_cast<std::size_t>((cr ? cr : end) - s));
    if (cr == nullptr) break;
    char* q = out_reserve(o, 8);
    out_commit_to(o, crs % kCrGroup == 0 ? put(q, "\r')||('") : put(q, "\r'||'"));
    s = cr + 1;
  }
  return put(out_reserve(o, kTailRoom), "')");
}

char* put_sql_text(Writer& w, char* p, const Variable& v) {
  if (w.how.dialect == SqlDialect::kStandard && v.text_len > 0 &&
      std::memchr(v.text, '\r', v.text_len) != nullptr)
    return put_text_with_crs(w, p, v.text, v.text_len);
  return put_quoted_text(*w.out, p, w.escape, v.text, v.text_len, '\'');
}

// Closes the INSERT statement open, if any.
void end_statement(Writer& w) {
  if (w.batch_rows == 0) return;
  char* p = out_reserve(*w.out, 3);
  *p++ = ';';
  out_commit_to(*w.out, put_line_end(p, w));
  w.batch_rows = 0;
  w.batch_text = 0;
}

}  // namespace

void sql_start(Writer& w) {
  const std::string n(w.line_end);
  std::string table = table_statements(w);
  // MySQL commits before a CREATE or DROP: the transaction comes after them.
  std::string head = w.how.dialect == SqlDialect::kMysql
                         ? "SET NAMES utf8mb4;" + n + table + "BEGIN;" + n
                         : "BEGIN;" + n + table;
  out_bytes(*w.out, head.data(), head.size());
  w.insert_head = "INSERT INTO " + w.table + " VALUES" + n;
}

void sql_begin_file(Writer& w, const std::string& title) {
  set_file_prefix(w, "," + std::string(w.line_end) + title_text(w, "('", title, "', "));
}

void sql_variable(Writer& w, const Variable& v) {
  TextOut& o = *w.out;
  const EscapeTable& e = w.escape;
  // Rows go in INSERTs of up to kBatchRows, and of about kBatchText text
  // bytes at the most, which keeps a statement far below the servers'
  // limits on its size.
  // The rows after the first of a statement start with their separator.
  if (w.batch_rows == 0) out_bytes(o, w.insert_head.data(), w.insert_head.size());
  char* p = begin_record(w, w.batch_rows == 0);
  p = put_position(p, w, v.position);
  p = put(p, ", '");
  p = put_name(p, e, v.name, v.name_len);
  p = put_type_field(p, w, v);  // '' for the NUL type
  p = put_sizes(p, v, ", ");
  p = put(p, ", ");
  // character_value, numeric_value, date_value, logical_value: the value
  // in its column, the NULLs around it written as one.
  switch (v.kind) {
    case ValueKind::kText:
      p = put(put_sql_text(w, p, v), ", NULL, NULL, NULL, ");
      break;
    case ValueKind::kNumber:
      p = put(put_sql_number(put(p, "NULL, "), w, number_of(v, w.style)), ", NULL, NULL, ");
      break;
    case ValueKind::kDate:
      p = put(put_iso_date(put(p, "NULL, NULL, '"), v.date), "', NULL, ");
      break;
    case ValueKind::kLogical:
      p = put(p, "NULL, NULL, NULL, ");
      p = v.logical ? put(p, "TRUE, ") : put(p, "FALSE, ");
      break;
    case ValueKind::kNull:
      p = put(p, "NULL, NULL, NULL, NULL, ");
      break;
  }
  // text, julian, cut: mostly NULL, NULL, FALSE.
  if (v.special == Special::kNone && !v.has_julian && !v.cut) {
    p = put(p, "NULL, NULL, FALSE)");
  } else {
    p = v.special != Special::kNone ? put(put_special(put(p, "'"), v.special), "', ")
                                    : put(p, "NULL, ");
    p = v.has_julian ? put_sql_number(p, w, v.julian) : put(p, "NULL");
    p = v.cut ? put(p, ", TRUE)") : put(p, ", FALSE)");
  }
  out_commit_to(o, p);
  std::size_t text_len = v.kind == ValueKind::kText ? v.text_len : 0;
  if (sql_row_ends_statement(w.batch_rows, w.batch_text, text_len)) end_statement(w);
  ++w.variables;
}

void sql_finish(Writer& w) {
  end_statement(w);
  std::string tail = "COMMIT;";
  tail += w.line_end;
  out_bytes(*w.out, tail.data(), tail.size());
}

}  // namespace kalvo
