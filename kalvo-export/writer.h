// The output formats: JSON, JSON Lines, CSV and SQL, written into a TextOut
// block by block. The state is plain data; the functions below drive it.
#ifndef KALVO_EXPORT_WRITER_H_
#define KALVO_EXPORT_WRITER_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "escape_table.h"
#include "options.h"
#include "put.h"
#include "shortest_number.h"
#include "text_out.h"
#include "value_text.h"
#include "variable.h"

namespace kalvo {

// A record prefix up to this long is copied as one fixed-size block.
inline constexpr std::size_t kPrefixCopy = 64;

struct Writer {
  Format format = Format::kJson;
  TextOut* out = nullptr;
  std::string_view line_end;  // LF, or CR LF for CSV on Windows; a literal that outlives w
  char line_end_copy[2];      // line_end, padded, and its length
  std::size_t line_end_len;
  Escaping how;
  EscapeTable escape;
  ValueStyle style;
  std::string table;              // the SQL table, as a quoted identifier
  std::string file_prefix;        // what starts each variable's record of the current file
  char prefix_copy[kPrefixCopy];  // file_prefix padded with NULs, when it fits
  std::size_t files = 0;          // files begun
  std::size_t variables = 0;      // variables written in the current file
};

// Sets the writer up; the code page gives the characters of the texts.
void writer_init(Writer& w, Format format, const CodePage& page, std::string_view table,
                 TextOut& out, std::string_view line_end);

// Before the first file: the JSON array's opening, the CSV header row, the
// SQL transaction and table.
void writer_start(Writer& w);

// A file's title: its working name, or "-" for standard input. Name bytes
// that are valid UTF-8 pass as they are; each byte of an invalid sequence
// becomes U+FFFD.
void writer_begin_file(Writer& w, std::string_view title);
void writer_variable(Writer& w, const Variable& v);
void writer_end_file(Writer& w);

// After the last file: closes what writer_start opened.
void writer_finish(Writer& w);

// Shared by the formats (writer.cc).

// before, the title escaped as the format requires, and after.
std::string title_text(const Writer& w, std::string_view before, const std::string& title,
                       std::string_view after);

// Reserves the room of one record in w's output and writes the file's
// record prefix into it; returns the end. The room after it is kRecordRoom
// (put.h). A prefix longer than kPrefixCopy goes through begin_long_record.
char* begin_long_record(Writer& w);
inline char* begin_record(Writer& w) {
  std::size_t n = w.file_prefix.size();
  if (n > kPrefixCopy) return begin_long_record(w);
  // One fixed-size copy, cheaper than a call for the few bytes.
  char* p = out_reserve(*w.out, kPrefixCopy + kRecordRoom);
  std::memcpy(p, w.prefix_copy, kPrefixCopy);
  return p + n;
}

// Sets the record prefix of the current file.
void set_file_prefix(Writer& w, std::string prefix);

// The line end of the output's structure.
inline char* put_line_end(char* p, const Writer& w) {
  std::memcpy(p, w.line_end_copy, sizeof w.line_end_copy);
  return p + w.line_end_len;
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_WRITER_H_
