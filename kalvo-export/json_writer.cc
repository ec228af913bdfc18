// JSON: one document, an array with one object per file, one variable per
// line; JSON Lines: one object per variable and line, each with its file.
#include "formats.h"
#include "put.h"

namespace kalvo {
// The array is opened even if no file follows, and json_finish always closes it, so an export of
// nothing is still valid JSON: "[" and "]" on lines of their own.
void json_start(Writer& w) {
  out_char(*w.out, '[');
  out_bytes(*w.out, w.line_end.data(), w.line_end.size());
}

// For JSON Lines nothing is written yet: the file's name only goes into the prefix that starts
// each record.
void json_begin_file(Writer& w, const std::string& title) {
  if (w.format == Format::kJsonl) {
    set_file_prefix(w, title_text(w, "{\"file\":\"", title, "\",\"name\":\""));
    return;
  }
  std::string head;
  // The comma goes ahead of a later file, since json_end_file stops right after "}".
  if (w.files > 0) {
    head = ",";
    head += w.line_end;
  }
  head += title_text(w, "{\"file\":\"", title, "\",");
  if (w.raw || w.auto_encoding) head += "\"encoding\":\"" + w.raw_encoding + "\",";
  head += "\"variables\":[";
  head += w.line_end;
  out_bytes(*w.out, head.data(), head.size());
  set_file_prefix(w, "," + std::string(w.line_end) + "{\"name\":\"");
}

namespace {

// Helpers that are given o may commit and reserve again, so only the p they return may be used
// afterwards.
template <bool kLines>
void put_variable(Writer& w, const Variable& v) {
  TextOut& o = *w.out;
  const EscapeTable& e = w.escape;
  // JSON: records after the first of a file start with their separator.
  char* p = begin_record(w, !kLines && w.variables == 0);
  p = put_name(p, e, v.name, v.name_len);
  p = put_type_field(p, w, v);
  p = put_sizes(p, v, ",\"decimals\":");
  p = put(p, ",\"value\":");
  p = v.kind == ValueKind::kText ? put_quoted_text(o, p, e, v.text, v.text_len, '"')
                                 : put_scalar(p, v, w.style);
  if (v.special != Special::kNone) {
    p = put(p, ",\"text\":\"");
    p = put_special(p, v.special);
    *p++ = '"';
  }
  if (v.has_julian) {
    p = put(p, ",\"julian\":");
    p = put_number(p, v.julian);
  }
  if (v.cut) p = put(p, ",\"cut\":true");
  if (w.raw) {
    // An empty encoding makes put_raw_json leave that field out: in JSON, json_begin_file has
    // already put it in the file's object.
    p = put_raw_json(o, p, v, kLines ? std::string_view(w.raw_encoding) : std::string_view());
  } else if (kLines && w.auto_encoding) {
    p = put(p, ",\"encoding\":\"");
    p = put_encoding(o, p, w.raw_encoding);
    *p++ = '"';
  }
  *p++ = '}';
  if (kLines) p = put_line_end(p, w);
  out_commit_to(o, p);
  ++w.variables;
}

}  // namespace

void json_variable(Writer& w, const Variable& v) { put_variable<false>(w, v); }
void jsonl_variable(Writer& w, const Variable& v) { put_variable<true>(w, v); }

// With --raw, writer_tail must have run before this, as it puts the hex in w.tail.
void json_end_file(Writer& w) {
  std::string tail;
  // Without variables, the line end after "[" already stands before "]".
  if (w.variables > 0) tail = w.line_end;
  tail += "]";
  if (w.raw) tail += ",\"tail\":\"" + w.tail + "\"";
  tail += "}";
  out_bytes(*w.out, tail.data(), tail.size());
}

void json_finish(Writer& w) {
  std::string tail;
  if (w.files > 0) tail = w.line_end;
  tail += "]";
  tail += w.line_end;
  out_bytes(*w.out, tail.data(), tail.size());
}

}  // namespace kalvo
