// The format driver: sets the writer up and hands each step to its format.
#include "writer.h"

#include <cstring>

#include "formats.h"

namespace kalvo {

void writer_init(Writer& w, Format format, const CodePage& page, std::string_view table,
                 TextOut& out, std::string_view line_end) {
  w.format = format;
  w.out = &out;
  std::memset(w.line_end_copy, 0, sizeof w.line_end_copy);
  w.line_end_len = line_end.size() < 2 ? line_end.size() : 2;
  std::memcpy(w.line_end_copy, line_end.data(), w.line_end_len);
  w.line_end = line_end;
  w.how = Escaping{format};
  build_escape_table(w.escape, w.how, page);
  w.style = ValueStyle{};
  if (format == Format::kJson || format == Format::kJsonl) {
    w.style.date_quote = '"';
    w.style.null_text = "null";
  }
  // A quoted identifier: a quote inside is doubled, though valid names hold none.
  w.table.assign(1, '"');
  for (char c : table) w.table.append(c == '"' ? 2 : 1, c);
  w.table.push_back('"');
  w.files = 0;
  w.variables = 0;
}

std::string title_text(const Writer& w, std::string_view before, const std::string& title,
                       std::string_view after) {
  std::string text(before);
  append_escaped_title(text, w.how, title);
  text += after;
  return text;
}

void set_file_prefix(Writer& w, std::string prefix) {
  w.file_prefix = std::move(prefix);
  std::memset(w.prefix_copy, 0, sizeof w.prefix_copy);
  if (w.file_prefix.size() <= sizeof w.prefix_copy)
    std::memcpy(w.prefix_copy, w.file_prefix.data(), w.file_prefix.size());
}

char* begin_long_record(Writer& w) {
  out_bytes(*w.out, w.file_prefix.data(), w.file_prefix.size());
  return out_reserve(*w.out, kRecordRoom);
}

void writer_start(Writer& w) {
  switch (w.format) {
    case Format::kJson:
      json_start(w);
      break;
    case Format::kJsonl:
      break;
    case Format::kCsv:
      csv_start(w);
      break;
    case Format::kSql:
      sql_start(w);
      break;
  }
}

void writer_begin_file(Writer& w, std::string_view title) {
  std::string valid = valid_utf8(title);
  w.variables = 0;
  switch (w.format) {
    case Format::kJson:
    case Format::kJsonl:
      json_begin_file(w, valid);
      break;
    case Format::kCsv:
      csv_begin_file(w, valid);
      break;
    case Format::kSql:
      sql_begin_file(w, valid);
      break;
  }
  ++w.files;
}

void writer_variable(Writer& w, const Variable& v) {
  switch (w.format) {
    case Format::kJson:
    case Format::kJsonl:
      json_variable(w, v);
      break;
    case Format::kCsv:
      csv_variable(w, v);
      break;
    case Format::kSql:
      sql_variable(w, v);
      break;
  }
  ++w.variables;
}

void writer_end_file(Writer& w) {
  if (w.format == Format::kJson) json_end_file(w);
}

void writer_finish(Writer& w) {
  if (w.format == Format::kJson) json_finish(w);
  if (w.format == Format::kSql) sql_finish(w);
}

}  // namespace kalvo
