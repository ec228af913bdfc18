// The output formats: JSON, JSON Lines, CSV and SQL, written into a TextOut
// block by block. The state is plain data; the functions below drive it.
#ifndef KALVO_EXPORT_WRITER_H_
#define KALVO_EXPORT_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "code_page.h"
#include "options.h"
#include "put.h"
#include "shortest_number.h"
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
  // For the test of 8 bytes at once: every byte from quick_low to 0x7E is
  // plain but the (up to 3) quick_special ones, each repeated in all 8
  // bytes of its word. quick is false when the table allows no such test.
  bool quick;
  unsigned char quick_low;
  std::uint64_t quick_special[3];
};

// A record prefix up to this long is copied as one fixed-size block.
inline constexpr std::size_t kPrefixCopy = 64;

struct Writer {
  Format format = Format::kJson;
  TextOut* out = nullptr;
  std::string_view line_end;  // LF, or CR LF for CSV on Windows; a literal that outlives w
  char line_end_copy[2];      // line_end, padded, and its length
  std::size_t line_end_len;
  EscapeTable escape;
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

// Builds the escape table of a format from the code page.
void build_escape_table(EscapeTable& t, Format format, const CodePage& page);

// Writes the n code-page bytes at s through the table. The room at p must
// hold 8 * n bytes. Returns the end.
char* put_escaped(char* p, const EscapeTable& t, const unsigned char* s, std::size_t n);

// One byte through the table.
inline char* put_escaped_byte(char* p, const EscapeTable& t, unsigned char b) {
  std::memcpy(p, t.bytes[b], sizeof t.bytes[b]);
  return p + t.len[b];
}

// CSV: true when a field holding the n code-page bytes at s must be quoted
// (so is the empty text, to tell it from null).
bool field_needs_quotes(const EscapeTable& t, const unsigned char* s, std::size_t n);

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

// -1 to 255, as the width and decimals columns hold: from a table of texts
// padded to 4 bytes.
struct SmallNumbers {
  char text[257][4];
  unsigned char len[257];
};
extern const SmallNumbers kSmallNumbers;
inline char* put_small(char* p, int v) {
  std::memcpy(p, kSmallNumbers.text[v + 1], 4);
  return p + kSmallNumbers.len[v + 1];
}

// A count, such as the position of a variable in its file.
char* put_count(char* p, std::size_t v);

// YYYY-MM-DD.
char* put_iso_date(char* p, const CivilDate& d);

// The text of a special double: nan, inf or -inf (nothing for kNone).
char* put_special(char* p, Special s);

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

// Makes the end of the reserved room at p the end of out's contents.
inline void out_commit_to(TextOut& out, char* p) {
  out.len = static_cast<std::size_t>(p - out.buf);
}

// A value's text at p, in a record's room: a short one is written in place;
// a longer one goes through out in chunks, and then the rest of the record
// gets kTailRoom afresh. Returns the end.
inline char* put_text(TextOut& out, char* p, const EscapeTable& t, const unsigned char* s,
                      std::size_t n) {
  if (n <= kInlineText) return put_escaped(p, t, s, n);
  out_commit_to(out, p);
  out_escaped(out, t, s, n);
  return out_reserve(out, kTailRoom);
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_WRITER_H_
