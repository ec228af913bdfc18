// The output formats: JSON, JSON Lines, CSV and SQL, written into a TextOut
// block by block. The state is plain data; the functions below drive it.
#ifndef KALVO_EXPORT_WRITER_H_
#define KALVO_EXPORT_WRITER_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "escape_table.h"
#include "libkalvo_fe/code_page.h"
#include "libkalvo_fe/text_out.h"
#include "libkalvo_fe/wildcard.h"
#include "options.h"
#include "put.h"
#include "shortest_number.h"
#include "value_text.h"
#include "variable.h"

namespace kalvo {

// A record prefix up to this long is copied as one fixed-size block.
inline constexpr std::size_t kPrefixCopy = 64;

struct Writer;
// Writes one variable's record.
using VariableFn = void (*)(Writer& w, const Variable& v);

struct Writer {
  Format format = Format::kJson;
  TextOut* out = nullptr;
  std::string_view line_end;  // LF, or CR LF for CSV on Windows; a literal that outlives w
  char line_end_copy[2];      // line_end, padded, and its length
  std::size_t line_end_len;
  Escaping how;
  EscapeTable escape;
  ValueStyle style;
  std::string table;                  // the SQL table, as a quoted identifier
  std::string file_prefix;            // what starts each variable's record of the current file
  char prefix_copy[kPrefixCopy + 8];  // file_prefix padded with NULs, when it fits
  // JSON and SQL: the prefix starts with the records' separator (a comma
  // and a line end), of this many bytes, which the first record leaves out.
  std::size_t separator_len = 0;
  bool header = true;  // CSV: the header row
  // Each type letter's field (0 for the NUL type: the empty text) with
  // the record's text from the end of the name to the width, padded for a
  // fixed-size copy.
  char type_field[128][32];
  unsigned char type_len[128];
  // CSV: what ends a record after its value when it has no text, julian
  // or cut field and no --raw ones, padded for a fixed-size copy; its
  // length is 0 when it is too long for that.
  char plain_tail[32];
  std::size_t plain_tail_len = 0;
  bool raw = false;  // --raw: header, raw and tail fields
  std::string tail;  // --raw, json: the current file's tail, in hex
  // --raw and --encoding=auto: the code page that the texts were decoded
  // with, which json's file objects and every jsonl record name (with
  // --raw, csv's records too).
  std::string raw_encoding;
  bool auto_encoding = false;  // --encoding=auto: each file's page is its own
  // SQL
  bool create_table = true;    // CREATE TABLE IF NOT EXISTS before the rows
  bool drop_table = false;     // DROP TABLE IF EXISTS before that
  std::string insert_head;     // what starts an INSERT statement
  std::size_t batch_rows = 0;  // rows in the INSERT statement open
  std::size_t batch_text = 0;  // their text bytes
  // The last position written, and its digits after a '0' that stops the
  // count on of all nines.
  std::size_t position = 0;
  char position_text[1 + 24];
  std::size_t position_len = 0;
  // Every format
  VariableFn format_variable = nullptr;   // the format's record of a variable
  VariableFn write_variable = nullptr;    // that, or --variables' test and then that
  std::vector<CompiledPattern> patterns;  // --variables; empty for all
  const CodePage* page = nullptr;         // for matching the names
  std::size_t files = 0;                  // files begun
  std::size_t variables = 0;              // variables written in the current file
  bool selected_any = false;              // --variables chose a variable of some file
};

// --encoding=auto: the code page of the next file (which must outlive w),
// called name.
void writer_set_page(Writer& w, const CodePage& page, const std::string& name);

// Sets the writer up for the options; the code page (which must outlive w)
// gives the characters of the texts.
void writer_init(Writer& w, const Options& options, const CodePage& page, TextOut& out,
                 std::string_view line_end);
// The same with the other options at their defaults.
void writer_init(Writer& w, Format format, const CodePage& page, std::string_view table,
                 TextOut& out, std::string_view line_end);

// Before the first file: the JSON array's opening, the CSV header row, the
// SQL transaction and table.
void writer_start(Writer& w);

// A file's title: its working name, or "-" for standard input. Name bytes
// that are valid UTF-8 pass as they are; each byte of an invalid sequence
// becomes U+FFFD.
void writer_begin_file(Writer& w, std::string_view title);
// A variable's record, when --variables selects it: through the function
// that writer_init chose for the options, with no test of them per call.
inline void writer_variable(Writer& w, const Variable& v) { w.write_variable(w, v); }
void writer_end_file(Writer& w);

// --raw: the file's trailing bytes, too few for a header (none after a cut
// value), given after its last variable: json keeps them for the file's
// "tail" member; jsonl and csv add them to the last record written.
void writer_tail(Writer& w, const unsigned char* tail, std::size_t n);

// After the last file: closes what writer_start opened.
void writer_finish(Writer& w);

// Shared by the formats (writer.cc).

// before, the title escaped as the format requires, and after.
std::string title_text(const Writer& w, std::string_view before, const std::string& title,
                       std::string_view after);

// name as an identifier of the SQL dialect.
std::string quoted_identifier(const Writer& w, std::string_view name);

// SQL: the most rows of one INSERT, and the text bytes after which it ends.
inline constexpr std::size_t kBatchRows = 1000;
inline constexpr std::size_t kBatchText = 128 * 1024;

// Counts a row of text_len text bytes into the INSERT statement open, of
// rows rows and text text bytes so far; true when the statement ends
// after it.
inline bool sql_row_ends_statement(std::size_t& rows, std::size_t& text, std::size_t text_len) {
  text += text_len;
  return ++rows == kBatchRows || text >= kBatchText;
}

// Reserves the room of one record in w's output and writes the file's
// record prefix into it, without its separator when first is set; returns
// the end. The room after it is kRecordRoom (put.h). A prefix longer than
// kPrefixCopy goes through begin_long_record.
char* begin_long_record(Writer& w, std::size_t skip);
[[gnu::always_inline]] inline char* begin_record(Writer& w, bool first = false) {
  std::size_t skip = first ? w.separator_len : 0;
  std::size_t n = w.file_prefix.size();
  if (n > kPrefixCopy) return begin_long_record(w, skip);
  // One fixed-size copy, cheaper than a call for the few bytes.
  char* p = out_reserve(*w.out, kPrefixCopy + kRecordRoom);
  std::memcpy(p, w.prefix_copy + skip, kPrefixCopy);
  return p + n - skip;
}

// Sets the record prefix of the current file.
void set_file_prefix(Writer& w, std::string prefix);

// A variable's position in its file. Positions mostly go up by one, so
// the digits of the last one are counted on rather than formed afresh.
void set_position_text(Writer& w, std::size_t position);
[[gnu::always_inline]] inline char* put_position(char* p, Writer& w, std::size_t position) {
  char* last = w.position_text + w.position_len;
  if (position == w.position + 1) {
    while (*last == '9') *last-- = '0';
    ++*last;
    w.position = position;
  }
  // A position not next, or all nines before, takes its digits afresh.
  if (w.position != position || last == w.position_text) set_position_text(w, position);
  std::memcpy(p, w.position_text + 1, sizeof w.position_text - 1);
  return p + w.position_len;
}

// The type field of v, with the text around it (type_field).
[[gnu::always_inline]] inline char* put_type_field(char* p, const Writer& w, const Variable& v) {
  // Read once: the copy might overwrite v for all the compiler knows.
  unsigned letter = v.type & 0x7F;
  std::size_t n = w.type_len[letter];
  std::memcpy(p, w.type_field[letter], sizeof w.type_field[0]);
  return p + n;
}

// The line end of the output's structure.
[[gnu::always_inline]] inline char* put_line_end(char* p, const Writer& w) {
  std::memcpy(p, w.line_end_copy, sizeof w.line_end_copy);
  return p + w.line_end_len;
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_WRITER_H_
