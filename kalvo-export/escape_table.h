// What the bytes of a text become in each format: the escape tables, built
// once per run from the code page, and the functions that write through them.
#ifndef KALVO_EXPORT_ESCAPE_TABLE_H_
#define KALVO_EXPORT_ESCAPE_TABLE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "kalvo.h"
#include "libkalvo_fe/code_page.h"
#include "libkalvo_fe/text_out.h"
#include "libkalvo_fe/utf8.h"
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
  // For the test of 8 bytes at once: every byte from a low one (repeated in
  // all 8 bytes of quick_lows) to 0x7E is plain but the (up to 3)
  // quick_special ones, each repeated so too. quick is false when the
  // table allows no such test. quick_fill: a byte that passes it, repeated,
  // to fill up a word that holds a shorter text.
  bool quick;
  std::uint64_t quick_lows;
  std::uint64_t quick_special[3];
  std::uint64_t quick_fill;
};

// How a format escapes: the format, CSV's separator (',' or another ASCII
// character but '"', CR and LF) and SQL's dialect.
struct Escaping {
  Format format = Format::kJson;
  char delimiter = ',';
  SqlDialect dialect = SqlDialect::kStandard;
};

// The 8 bytes at p as a little-endian word (the first byte lowest): one
// load where the host is little-endian, in a form small enough that
// compilers inline it wherever it is used.
[[gnu::always_inline]] inline std::uint64_t load_word(const unsigned char* p) {
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, p, sizeof w);
  } else {
    for (int i = 7; i >= 0; --i) w = w << 8 | p[i];
  }
  return w;
}

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;

// Whether the 8 bytes of w are all plain in t (t.quick set): each is
// written as itself and, in CSV, needs no quotes.
[[gnu::always_inline]] inline bool all_plain(const EscapeTable& t, std::uint64_t w) {
  // Each term marks a failing byte in its top bit, the other bits being
  // dropped at the end: a byte below the low one gets it from the
  // subtraction, and a special one from the subtraction after the XOR. A
  // byte above 0x7E has it after the +1, but for 0xFF, which has it after
  // the subtraction of the low one (0 or 0x20). A borrow or carry marks
  // bytes only above one that fails.
  std::uint64_t bad = (w + kOnes) | (w - t.quick_lows) | ((w ^ t.quick_special[0]) - kOnes) |
                      ((w ^ t.quick_special[1]) - kOnes) | ((w ^ t.quick_special[2]) - kOnes);
  return (bad & kHighs) == 0;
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
[[gnu::always_inline]] inline char* put_escaped_byte(char* p, const EscapeTable& t,
                                                     unsigned char b) {
  std::memcpy(p, t.bytes[b], sizeof t.bytes[b]);
  return p + t.len[b];
}

// The low n bytes of a word set, for n from 0 to 8.
inline constexpr std::uint64_t kLowBytes[9] = {0,
                                               0xFF,
                                               0xFFFF,
                                               0xFFFFFF,
                                               0xFFFFFFFF,
                                               0xFFFFFFFFFF,
                                               0xFFFFFFFFFFFF,
                                               0xFFFFFFFFFFFFFF,
                                               0xFFFFFFFFFFFFFFFF};

// Whether the first n of the KALVO_NAME_MAX bytes at name are all simple in t.
// Names are mostly plain: one word test (two for n > 8, the second
// overlapping the first) answers for them, a name shorter than a word
// filled up with a byte that passes it; the byte by byte test answers
// when it fails, or when the table has no word test.
[[gnu::always_inline]] inline bool name_is_simple(const EscapeTable& t, const unsigned char* name,
                                                  std::size_t n) {
  if (t.quick) {
    std::uint64_t w = load_word(name);
    if (n <= 8) {
      std::uint64_t keep = kLowBytes[n];
      if (all_plain(t, (w & keep) | (t.quick_fill & ~keep))) return true;
    } else if (all_plain(t, w) && all_plain(t, load_word(name + n - 8))) {
      return true;
    }
  }
  bool simple = true;
  for (std::size_t i = 0; i < n; ++i) simple &= t.simple[name[i]];
  return simple;
}

// A name, the first n of its KALVO_NAME_MAX bytes, through the table, with one
// fixed-size copy when it is simple. The room at p must hold 8 *
// KALVO_NAME_MAX bytes.
[[gnu::always_inline]] inline char* put_name(char* p, const EscapeTable& t,
                                             const unsigned char* name, std::size_t n) {
  if (!name_is_simple(t, name, n)) return put_escaped(p, t, name, n);
  std::memcpy(p, name, KALVO_NAME_MAX);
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
