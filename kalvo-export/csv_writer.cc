// CSV (RFC 4180 quoting): one header row, then one row per variable. TSV
// is the same with a tab for separator: a field that holds a tab, a quote,
// CR or LF is quoted as in CSV.
#include "formats.h"
#include "put.h"

namespace kalvo {

// Writes the header row, with columns in the order that csv_variable fills them. The names are
// joined by commas and each comma then becomes the separator, which works because no column name
// holds one.
void csv_start(Writer& w) {
  if (!w.header) return;
  std::string header = "file,name,type,width,decimals,value,text,julian,cut";
  if (w.raw) header += ",header,raw,encoding,tail";
  for (char& c : header)
    if (c == ',') c = w.how.delimiter;
  header += w.line_end;
  out_bytes(*w.out, header.data(), header.size());
}

void csv_begin_file(Writer& w, const std::string& title) {
  // Decided once per file, since the title is the same in each of its rows.
  bool quoted = title_needs_quotes(title, w.how.delimiter);
  std::string after = quoted ? "\"" : "";
  after += w.how.delimiter;
  set_file_prefix(w, title_text(w, quoted ? "\"" : "", title, after));
}

void csv_variable(Writer& w, const Variable& v) {
  TextOut& o = *w.out;
  const EscapeTable& e = w.escape;
  const char d = w.how.delimiter;
  char* p = begin_record(w);
  // An empty name must go through put_csv_field, which writes "" for it: name_is_simple is true
  // for no bytes. The copy has a fixed size, and what lies past name_len is overwritten.
  if (v.name_len > 0 && name_is_simple(e, v.name, v.name_len)) {
    std::memcpy(p, v.name, KALVO_NAME_MAX);
    p += v.name_len;
  } else {
    p = put_csv_field(p, e, v.name, v.name_len);
  }
  p = put_type_field(p, w, v);
  p = put_small(p, v.width);
  *p++ = d;
  p = put_small(p, v.decimals);
  *p++ = d;
  if (v.kind != ValueKind::kText) {
    p = put_scalar(p, v, w.style);
  } else if (v.text_len <= kInlineText) {
    p = put_csv_field(p, e, v.text, v.text_len);
  } else if (field_needs_quotes(e, v.text, v.text_len)) {
    p = put_quoted_text(o, p, e, v.text, v.text_len, '"');
  } else {
    p = put_text(o, p, e, v.text, v.text_len);
  }
  // The ready-made ending includes the line end, as nothing is added after it.
  if (w.plain_tail_len != 0 && v.special == Special::kNone && !v.has_julian && !v.cut) {
    std::memcpy(p, w.plain_tail, sizeof w.plain_tail);
    out_commit_to(o, p + w.plain_tail_len);
    ++w.variables;
    return;
  }
  *p++ = d;
  p = v.special != Special::kNone ? put_special(p, v.special) : put_null(p, w.style);
  *p++ = d;
  p = v.has_julian ? put_number(p, v.julian) : put_null(p, w.style);
  *p++ = d;
  p = v.cut ? put(p, "true") : put(p, "false");
  if (w.raw) p = put_raw_csv(o, p, v, d, w.raw_encoding);
  p = put_line_end(p, w);
  out_commit_to(o, p);
  ++w.variables;
}

}  // namespace kalvo
