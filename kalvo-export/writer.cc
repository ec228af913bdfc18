// The format driver: sets the writer up and hands each step to its format.
#include "writer.h"

#include <cstring>

#include "formats.h"

namespace kalvo {

namespace {

// The --null text as a CSV field: quoted where it must be, but an empty
// one stays empty.
std::string csv_null(const Writer& w, const std::string& text) {
  if (text.empty() || !title_needs_quotes(text, w.how.delimiter)) return text;
  return title_text(w, "\"", text, "\"");
}

// Whether v's name, in UTF-8, matches one of the --variables patterns.
bool selected(const Writer& w, const Variable& v) {
  // A UTF-8 character takes at most 4 bytes, so the buffer holds a name of KALVO_NAME_MAX bytes
  // however its characters encode; it gets no NUL, and n carries the length.
  char name[KALVO_NAME_MAX * 4];
  std::size_t n = 0;
  for (std::size_t i = 0; i < v.name_len; ++i) n += put_utf8(name + n, w.page->point[v.name[i]]);
  for (const CompiledPattern& p : w.patterns)
    if (pattern_matches(p, std::string_view(name, n))) return true;
  return false;
}

// Whether the SQL's rows go in a COPY (PostgreSQL's dialect).
bool copies(const Writer& w) { return w.how.dialect == SqlDialect::kPostgresql; }

// Both SQL dialect forms leave the switch by the break, and copies() then chooses between them. It
// reads w.format and w.how, so writer_init calls it after setting both.
VariableFn format_variable(const Writer& w) {
  switch (w.format) {
    case Format::kJson:
      return json_variable;
    case Format::kJsonl:
      return jsonl_variable;
    case Format::kCsv:
      return csv_variable;
    case Format::kSql:
      break;
  }
  return copies(w) ? copy_variable : sql_variable;
}

// Each type letter's field with what comes around it in a record, from
// the end of the name to the width: in CSV a field quoted as it must be,
// and 0 (the NUL type) the empty text everywhere.
void set_type_fields(Writer& w) {
  const bool csv = w.format == Format::kCsv;
  // The pieces close the name and open the type: an INSERT ends one string literal and starts the
  // next, while COPY needs just a tab. The JSON pieces come to 20 bytes, which leaves 12 of
  // type_field's 32 for the letter; new text here has to stay within that.
  const std::string before = csv                        ? std::string(1, w.how.delimiter)
                             : w.format != Format::kSql ? "\",\"type\":\""
                             : copies(w)                ? "\t"
                                                        : "', '";
  const std::string after = csv                        ? std::string(1, w.how.delimiter)
                            : w.format != Format::kSql ? "\",\"width\":"
                            : copies(w)                ? "\t"
                                                       : "', ";
  // 128 entries are enough because put_type_field masks the letter with 0x7F.
  for (int b = 0; b < 128; ++b) {
    auto letter = static_cast<unsigned char>(b);
    char field[8 + 2 + 8];  // as put_csv_field writes a byte, and its quotes
    char* end = field;
    if (csv) {
      end = put_csv_field(field, w.escape, &letter, b != 0 ? 1 : 0);
    } else if (b != 0) {
      end = put_escaped_byte(field, w.escape, letter);
    }
    std::string text = before + std::string(field, end) + after;
    // put_type_field copies all 32 bytes whatever the length, so the rest is given a defined
    // value; the next write covers it.
    std::memset(w.type_field[b], 0, sizeof w.type_field[b]);
    std::memcpy(w.type_field[b], text.data(), text.size());
    w.type_len[b] = static_cast<unsigned char>(text.size());
  }
}

// Builds the empty text and julian fields, a false cut field and the line end once for all
// records. With a comma, an empty null text and LF it is ",,,false" and the line end, 9 bytes. It
// reads w.how, w.style and w.line_end, so they must be set before. With --raw more fields follow
// cut, so the length stays 0.
void set_plain_tail(Writer& w, bool raw) {
  std::memset(w.plain_tail, 0, sizeof w.plain_tail);
  w.plain_tail_len = 0;
  if (w.format != Format::kCsv || raw) return;
  const std::string d(1, w.how.delimiter);
  const std::string null(w.style.null_text, w.style.null_len);
  std::string tail = d + null + d + null + d + "false" + std::string(w.line_end);
  // With one-byte LF line ends, a null text of 11 bytes gives 31 and fits; one of 12 gives 33 and
  // leaves the length at 0.
  if (tail.size() > sizeof w.plain_tail) return;
  std::memcpy(w.plain_tail, tail.data(), tail.size());
  w.plain_tail_len = tail.size();
}

void selected_variable(Writer& w, const Variable& v) {
  if (!selected(w, v)) return;
  // Stays set from file to file, as writer_begin_file does not clear it.
  w.selected_any = true;
  w.format_variable(w, v);
}

}  // namespace

void writer_init(Writer& w, const Options& options, const CodePage& page, TextOut& out,
                 std::string_view line_end) {
  Format format = options.format;
  w.format = format;
  w.out = &out;
  std::memset(w.line_end_copy, 0, sizeof w.line_end_copy);
  // Held to the 2 bytes of line_end_copy, which put_line_end copies whole before it moves on by
  // this length.
  w.line_end_len = line_end.size() < 2 ? line_end.size() : 2;
  std::memcpy(w.line_end_copy, line_end.data(), w.line_end_len);
  w.line_end = line_end;
  // Comes before the calls below that read w.how: the escape table, the CSV null text, the type
  // fields and the quoted table name.
  w.how = Escaping{format, options.delimiter, options.dialect};
  build_escape_table(w.escape, w.how, page);
  w.style = ValueStyle{};
  w.style.round = options.round;
  w.raw = options.raw;
  w.raw_encoding = options.raw ? options.encoding : std::string();
  w.auto_encoding = false;
  if (format == Format::kJson || format == Format::kJsonl) {
    w.style.date_quote = '"';
    set_null_text(w.style, "null");
  } else if (format == Format::kCsv) {
    set_null_text(w.style, csv_null(w, valid_utf8(options.null_text)));
  }
  set_type_fields(w);
  set_plain_tail(w, options.raw);
  w.header = options.header;
  // A comma and the line end: 2 bytes with LF, 3 with CR LF. The first record skips this many
  // bytes of the prefix.
  w.separator_len = format == Format::kJson || format == Format::kSql ? 1 + w.line_end_len : 0;
  w.table = quoted_identifier(w, options.table);
  w.create_table = options.create_table;
  w.drop_table = options.drop_table;
  w.batch_rows = 0;
  w.batch_text = 0;
  // From 0, a first variable at position 1 counts as the next one in put_position.
  set_position_text(w, 0);
  w.patterns.clear();
  for (const std::string& p : options.variables) w.patterns.push_back(compile_pattern(p));
  w.format_variable = format_variable(w);
  w.write_variable = w.patterns.empty() ? w.format_variable : selected_variable;
  w.page = &page;
  w.files = 0;
  w.variables = 0;
  w.selected_any = false;
}

void writer_set_page(Writer& w, const CodePage& page, const std::string& name) {
  // The type fields are escaped through this table, so it is rebuilt before them. The plain tail
  // does not depend on the code page and stays.
  build_escape_table(w.escape, w.how, page);
  set_type_fields(w);
  w.page = &page;
  w.auto_encoding = true;
  w.raw_encoding = name;
}

void writer_init(Writer& w, Format format, const CodePage& page, std::string_view table,
                 TextOut& out, std::string_view line_end) {
  Options options;
  options.format = format;
  options.table = table;
  writer_init(w, options, page, out, line_end);
}

std::string quoted_identifier(const Writer& w, std::string_view name) {
  // A quote inside is doubled, though valid names hold none.
  char quote = w.how.dialect == SqlDialect::kMysql ? '`' : '"';
  std::string text(1, quote);
  for (char c : name) text.append(c == quote ? 2 : 1, c);
  text.push_back(quote);
  return text;
}

std::string title_text(const Writer& w, std::string_view before, const std::string& title,
                       std::string_view after) {
  std::string text(before);
  append_escaped_title(text, w.how, title);
  text += after;
  return text;
}

void set_position_text(Writer& w, std::size_t position) {
  w.position = position;
  // Restores the guard digit: counting on from 99 carries into it and leaves a '1' there, which is
  // how put_position comes to call this.
  w.position_text[0] = '0';
  char* digits = w.position_text + 1;
  w.position_len = static_cast<std::size_t>(put_count(digits, position) - digits);
}

void set_file_prefix(Writer& w, std::string prefix) {
  w.file_prefix = std::move(prefix);
  std::memset(w.prefix_copy, 0, sizeof w.prefix_copy);
  // begin_record copies kPrefixCopy bytes starting up to 3 bytes in, after the separator, so the 8
  // spare bytes keep that read inside the array.
  if (w.file_prefix.size() <= sizeof w.prefix_copy)
    std::memcpy(w.prefix_copy, w.file_prefix.data(), w.file_prefix.size());
}

char* begin_long_record(Writer& w, std::size_t skip) {
  // The prefix goes out by itself, so its length does not count against the room reserved for the
  // record.
  out_bytes(*w.out, w.file_prefix.data() + skip, w.file_prefix.size() - skip);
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
      if (copies(w)) {
        copy_start(w);
      } else {
        sql_start(w);
      }
      break;
  }
}

void writer_begin_file(Writer& w, std::string_view title) {
  std::string valid = valid_utf8(title);
  w.variables = 0;
  w.tail.clear();
  switch (w.format) {
    case Format::kJson:
    case Format::kJsonl:
      json_begin_file(w, valid);
      break;
    case Format::kCsv:
      csv_begin_file(w, valid);
      break;
    case Format::kSql:
      if (copies(w)) {
        copy_begin_file(w, valid);
      } else {
        sql_begin_file(w, valid);
      }
      break;
  }
  // Counted after the format's own start, which therefore still sees the number of files before
  // this one, 0 for the first.
  ++w.files;
}

void writer_end_file(Writer& w) {
  if (w.format == Format::kJson) json_end_file(w);
}

void writer_finish(Writer& w) {
  if (w.format == Format::kJson) json_finish(w);
  // JSON Lines and CSV opened nothing that needs closing, so they end here without output.
  if (w.format != Format::kSql) return;
  if (copies(w)) {
    copy_finish(w);
  } else {
    sql_finish(w);
  }
}

}  // namespace kalvo
