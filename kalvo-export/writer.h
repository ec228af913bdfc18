// The output formats: JSON, JSON Lines, CSV and SQL, written into a TextOut
// block by block. The state is plain data; the functions below drive it.
#ifndef KALVO_EXPORT_WRITER_H_
#define KALVO_EXPORT_WRITER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "code_page.h"
#include "options.h"
#include "text_out.h"
#include "variable.h"

namespace kalvo {

// What each byte of a text becomes in one format: its character in UTF-8,
// escaped as the format requires. Built once per run from the code page,
// so that escaping goes by the decoded character.
struct EscapeTable {
  char bytes[256][8];  // the output bytes (len[b] of them)
  unsigned char len[256];
  bool plain[256];         // the output is the byte itself
  bool needs_quotes[256];  // CSV: a field holding this character is quoted
};

struct Writer {
  Format format = Format::kJson;
  TextOut* out = nullptr;
  std::string line_end;  // of the output's own structure: LF, or CR LF for CSV on Windows
  EscapeTable escape;
  std::string table;          // the SQL table, as a quoted identifier
  std::string file_prefix;    // what starts each variable's record of the current file
  std::size_t files = 0;      // files begun
  std::size_t variables = 0;  // variables written in the current file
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

// Builds the escape table of a format from the code page.
void build_escape_table(EscapeTable& t, Format format, const CodePage& page);

// Writes the n code-page bytes at s through the table. The room at p must
// hold 8 * n bytes. Returns the end.
char* put_escaped(char* p, const EscapeTable& t, const unsigned char* s, std::size_t n);

// Like put_escaped, into out in chunks: for texts of any length.
void out_escaped(TextOut& out, const EscapeTable& t, const unsigned char* s, std::size_t n);

// Appends UTF-8 text (a file title, made valid) escaped as the format
// requires, without quotes around it.
void append_escaped_title(std::string& to, Format format, std::string_view title);

// True when a CSV field holding the title must be quoted.
bool title_needs_quotes(std::string_view title);

// Makes bytes valid UTF-8: each byte of an invalid sequence becomes U+FFFD.
std::string valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of c.
std::size_t put_utf8(char* p, char32_t c);

// The shortest text that reads back as exactly d (finite): std::to_chars.
inline constexpr std::size_t kNumberMax = 32;
char* put_number(char* p, double d);

// -1 to 255, as the width and decimals columns hold.
char* put_small(char* p, int v);
char* put_count(char* p, std::size_t v);

// YYYY-MM-DD.
char* put_iso_date(char* p, const CivilDate& d);

// The text of a special double: nan, inf or -inf.
std::string_view special_text(Special s);

// Makes the end of the reserved room at p the end of out's contents.
inline void out_commit_to(TextOut& out, char* p) {
  out.len = static_cast<std::size_t>(p - out.buf);
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_WRITER_H_
