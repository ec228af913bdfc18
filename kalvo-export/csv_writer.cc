// CSV (RFC 4180 quoting): one header row, then one row per variable.
#include "formats.h"
#include "put.h"

namespace kalvo {
namespace {

// A text field of at most kInlineText bytes.
char* put_field(char* p, const EscapeTable& e, const unsigned char* s, std::size_t n) {
  if (!field_needs_quotes(e, s, n)) return put_escaped(p, e, s, n);
  *p++ = '"';
  p = put_escaped(p, e, s, n);
  *p++ = '"';
  return p;
}

}  // namespace

void csv_start(Writer& w) {
  std::string header = "file,name,type,width,decimals,value,text,julian,cut";
  header += w.line_end;
  out_bytes(*w.out, header.data(), header.size());
}

void csv_begin_file(Writer& w, const std::string& title) {
  bool quoted = title_needs_quotes(title, w.how.delimiter);
  set_file_prefix(w, title_text(w, quoted ? "\"" : "", title, quoted ? "\"," : ","));
}

void csv_variable(Writer& w, const Variable& v) {
  TextOut& o = *w.out;
  const EscapeTable& e = w.escape;
  char* p = begin_record(w);
  p = put_field(p, e, v.name, v.name_len);
  *p++ = ',';
  p = put_field(p, e, &v.type, v.type != 0 ? 1 : 0);
  *p++ = ',';
  p = put_small(p, v.width);
  *p++ = ',';
  p = put_small(p, v.decimals);
  *p++ = ',';
  if (v.kind != ValueKind::kText) {
    p = put_scalar(p, v, w.style);
  } else if (field_needs_quotes(e, v.text, v.text_len)) {
    p = put_quoted_text(o, p, e, v.text, v.text_len, '"');
  } else {
    p = put_text(o, p, e, v.text, v.text_len);
  }
  *p++ = ',';
  p = put_special(p, v.special);
  *p++ = ',';
  if (v.has_julian) p = put_number(p, v.julian);
  *p++ = ',';
  p = v.cut ? put(p, "true") : put(p, "false");
  p = put_line_end(p, w);
  out_commit_to(o, p);
}

}  // namespace kalvo
