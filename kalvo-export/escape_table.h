// What the bytes of a text become in each format: the escape tables, built
// once per run from the code page, and the functions that write through them.
#ifndef KALVO_EXPORT_ESCAPE_TABLE_H_
#define KALVO_EXPORT_ESCAPE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "byte_order.h"
#include "libkalvo_fe/code_page.h"
#include "libkalvo_fe/text_out.h"
#include "libkalvo_fe/utf8.h"
#include "memfile_format.h"
#include "options.h"
#include "put.h"

namespace kalvo {

// What each byte of a text becomes in one format: its character in UTF-8,
// escaped as the format requires. Escaping goes by the decoded character.
struct EscapeTable {
  char bytes[256][8];  // the output bytes (len[b] of them)
  unsigned char len[256];
  bool plain[256];         // the output is the byte itself
  bool needs_quotes[256];  // CSV: a field holding this character is quoted
  bool simple[256];        // plain, and no cause for quotes
  char delimiter;          // CSV: the field separator
  // For the test of 8 bytes at once: every byte from quick_low to 0x7E is
  // plain but the (up to 3) quick_special ones, each repeated in all 8
  // bytes of its word. quick is false when the table allows no such test.
  bool quick;
  unsigned char quick_low;
  std::uint64_t quick_special[3];
};

// How a format escapes: the format, CSV's separator (',' or another ASCII
// character but '"', CR and LF) and SQL's dialect.
struct Escaping {
  Format format = Format::kJson;
  char delimiter = ',';
  SqlDialect dialect = SqlDialect::kStandard;
};

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;

// Whether the 8 bytes of w are all plain in t (t.quick set): each is
// written as itself and, in CSV, needs no quotes.
inline bool all_plain(const EscapeTable& t, std::uint64_t w) {
  // A byte above 0x7E has its top bit set, or gets it by the +1.
  std::uint64_t bad = ((w + kOnes) | w) & kHighs;
  if (t.quick_low != 0) bad |= (w - kOnes * t.quick_low) & ~w & kHighs;  // a byte below
  for (std::uint64_t special : t.quick_special) bad |= zero_bytes(w ^ special);
  return bad == 0;
}

// Builds the escape table of a format from the code page.
void build_escape_table(EscapeTable& t, const Escaping& how, const CodePage& page);
inline void build_escape_table(EscapeTable& t, Format format, const CodePage& page) {
  build_escape_table(t, Escaping{format}, page);
}

// Writes the n code-page bytes at s through the table. The room at p must
// hold 8 * n bytes. Returns the end.
char* put_escaped(char* p, const EscapeTable& t, const unsigned char* s, std::size_t n);

// One byte through the table.
inline char* put_escaped_byte(char* p, const EscapeTable& t, unsigned char b) {
  std::memcpy(p, t.bytes[b], sizeof t.bytes[b]);
  return p + t.len[b];
}

// A name, the first n of its kNameSize bytes, through the table. A name
// is a few bytes, mostly plain: one test per byte and one fixed-size copy
// cost less than the word test. The room at p must hold 8 * kNameSize
// bytes.
inline bool name_is_simple(const EscapeTable& t, const unsigned char* name, std::size_t n) {
  bool simple = true;
  for (std::size_t i = 0; i < n; ++i) simple &= t.simple[name[i]];
  return simple;
}
inline char* put_name(char* p, const EscapeTable& t, const unsigned char* name, std::size_t n) {
  if (!name_is_simple(t, name, n)) return put_escaped(p, t, name, n);
  std::memcpy(p, name, kNameSize);
  return p + n;
}

// CSV: the n code-page bytes at s as a field, quoted when they must be
// (and when empty). The room at p must hold 8 * n + 2 bytes.
char* put_csv_field(char* p, const EscapeTable& t, const unsigned char* s, std::size_t n);

// CSV: true when a field holding the n code-page bytes at s must be quoted
// (so is the empty text, to tell it from null).
bool field_needs_quotes(const EscapeTable& t, const unsigned char* s, std::size_t n);

// Like put_escaped, into out in chunks: for texts of any length.
void out_escaped(TextOut& out, const EscapeTable& t, const unsigned char* s, std::size_t n);

// Appends UTF-8 text (a file title, made valid, or the text given for
// null) escaped as the format requires, without quotes around it.
void append_escaped_title(std::string& to, const Escaping& how, std::string_view title);

// True when a CSV field holding the UTF-8 text must be quoted: the empty
// text, or one that holds the separator, a quote, CR or LF.
bool title_needs_quotes(std::string_view title, char delimiter = ',');

// Makes bytes valid UTF-8: each byte of an invalid sequence becomes U+FFFD.
std::string valid_utf8(std::string_view bytes);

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

// put_text between two quote characters.
inline char* put_quoted_text(TextOut& out, char* p, const EscapeTable& t, const unsigned char* s,
                             std::size_t n, char quote) {
  *p++ = quote;
  p = put_text(out, p, t, s, n);
  *p++ = quote;
  return p;
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_ESCAPE_TABLE_H_
