#include "escape_table.h"

namespace kalvo {
namespace {

void set_entry(EscapeTable& t, int b, std::string_view bytes) {
  std::memset(t.bytes[b], 0, sizeof t.bytes[b]);
  std::memcpy(t.bytes[b], bytes.data(), bytes.size());
  t.len[b] = static_cast<unsigned char>(bytes.size());
}

// What character c becomes in a JSON string.
std::string json_escape(char32_t c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  if (c < 0x20) {
    const char hex[] = "0123456789abcdef";
    return std::string("\\u00") + hex[c >> 4] + hex[c & 0xF];
  }
  char utf8[4];
  return std::string(utf8, put_utf8(utf8, c));
}

// What character c becomes inside a string literal of MySQL's dialect,
// where a backslash starts an escape.
std::string mysql_escape(char32_t c) {
  if (c == '\'') return "''";
  if (c == '\\') return "\\\\";
  // As an escape, so that no client's reading of line ends can touch it.
  if (c == '\r') return "\\r";
  char utf8[4];
  return std::string(utf8, put_utf8(utf8, c));
}

// What character c becomes in a field of PostgreSQL's COPY text format,
// where a tab ends the field, a line end the row and a backslash starts an
// escape; a quote is itself.
std::string copy_escape(char32_t c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    default:
      break;
  }
  char utf8[4];
  return std::string(utf8, put_utf8(utf8, c));
}

std::string escaped(const Escaping& how, char32_t c) {
  switch (how.format) {
    case Format::kJson:
    case Format::kJsonl:
      return json_escape(c);
    case Format::kCsv:
      if (c == '"') return "\"\"";
      break;
    case Format::kSql:
      if (how.dialect == SqlDialect::kMysql) return mysql_escape(c);
      if (how.dialect == SqlDialect::kPostgresql) return copy_escape(c);
      if (c == '\'') return "''";
      // A CR ends its string literal, which the next one continues: the
      // sqlite3 shell drops a CR that comes just before a line end as it
      // reads its input, even inside a literal.
      if (c == '\r') return "\r'||'";
      break;
  }
  char utf8[4];
  return std::string(utf8, put_utf8(utf8, c));
}

bool csv_special(char32_t c, char delimiter) {
  return c == static_cast<unsigned char>(delimiter) || c == '"' || c == '\r' || c == '\n';
}

// Sets up the quick test, when the table allows it: plain from low to 0x7E
// but for at most three bytes. A byte that makes a CSV field quoted counts
// as not plain here, so that a word that passes needs no quotes either.
void set_quick_test(EscapeTable& t, unsigned char low) {
  int count = 0;
  unsigned char special[3] = {0x7F, 0x7F, 0x7F};  // 0x7F fails the test anyway
  int fill = -1;
  t.quick = true;
  for (int b = low; b <= 0x7E; ++b) {
    if (t.plain[b] && !t.needs_quotes[b]) {
      if (fill < 0) fill = b;
      continue;
    }
    if (count == 3) {
      t.quick = false;
      break;
    }
    special[count++] = static_cast<unsigned char>(b);
  }
  if (fill < 0) t.quick = false;
  t.quick_lows = kOnes * low;
  for (int i = 0; i < 3; ++i) t.quick_special[i] = kOnes * special[i];
  t.quick_fill = kOnes * static_cast<unsigned char>(fill < 0 ? 0 : fill);
}

}  // namespace

void build_escape_table(EscapeTable& t, const Escaping& how, const CodePage& page) {
  for (int b = 0; b < 256; ++b) {
    char32_t c = page.point[b];
    // Surrogates and values past U+10FFFF are no characters.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementCharacter;
    std::string e = escaped(how, c);
    set_entry(t, b, e);
    t.plain[b] = e.size() == 1 && static_cast<unsigned char>(e[0]) == b;
    t.needs_quotes[b] = how.format == Format::kCsv && csv_special(c, how.delimiter);
    t.simple[b] = t.plain[b] && !t.needs_quotes[b];
  }
  t.delimiter = how.delimiter;
  // JSON escapes the control characters, CSV quotes CR, LF and a tab that
  // separates, and COPY escapes tab, LF and CR; the other SQL passes them.
  bool controls_plain = how.format == Format::kSql && how.dialect != SqlDialect::kPostgresql;
  set_quick_test(t, controls_plain ? 0 : 0x20);
}

namespace {

// What escape_bytes wrote: its end, and whether any byte makes a CSV field
// quoted (returned as a value: a flag written through a pointer to the
// caller's local would cost the caller a stack guard).
struct Escaped {
  char* end;
  bool quotes;
};

// put_escaped's loop; with kQuotes set, it also tells whether any byte
// makes a CSV field quoted.
template <bool kQuotes>
Escaped escape_bytes(char* p, const EscapeTable& t, const unsigned char* s, std::size_t n) {
  const unsigned char* end = s + n;
  bool any = false;
  while (s < end) {
    // Whole words of plain bytes are copied as they are.
    if (t.quick) {
      while (end - s >= 8 && all_plain(t, load_word(s))) {
        std::memcpy(p, s, 8);
        p += 8;
        s += 8;
      }
    }
    // The next 8 bytes (or the rest) through their table entries, without
    // a branch: each entry's 8 bytes are copied whole, and the output
    // moves on by its length.
    const unsigned char* stop = end - s > 8 ? s + 8 : end;
    for (; s < stop; ++s) {
      std::memcpy(p, t.bytes[*s], sizeof t.bytes[*s]);
      p += t.len[*s];
      if constexpr (kQuotes) any |= t.needs_quotes[*s];
    }
  }
  return Escaped{p, any};
}

}  // namespace

char* put_escaped(char* p, const EscapeTable& t, const unsigned char* s, std::size_t n) {
  return escape_bytes<false>(p, t, s, n).end;
}

bool field_needs_quotes(const EscapeTable& t, const unsigned char* s, std::size_t n) {
  if (n == 0) return true;  // "" is the empty text; an unquoted empty field is null
  std::size_t i = 0;
  if (t.quick) {
    // A word that passes the quick test holds nothing that needs quotes.
    for (; n - i >= 8; i += 8)
      if (!all_plain(t, load_word(s + i))) break;
  }
  for (; i < n; ++i)
    if (t.needs_quotes[s[i]]) return true;
  return false;
}

char* put_csv_field(char* p, const EscapeTable& t, const unsigned char* s, std::size_t n) {
  // Written in place, and moved on by one for its opening quote in the
  // rare case that it turns out to need quotes.
  char* start = p;
  Escaped e = escape_bytes<true>(p, t, s, n);
  p = e.end;
  if (!e.quotes && n != 0) return p;  // "" is the empty text; an unquoted empty field is null
  std::memmove(start + 1, start, static_cast<std::size_t>(p - start));
  *start = '"';
  p[1] = '"';
  return p + 2;
}

void out_escaped(TextOut& out, const EscapeTable& t, const unsigned char* s, std::size_t n) {
  constexpr std::size_t kChunk = 4096;
  while (n > 0) {
    std::size_t k = n < kChunk ? n : kChunk;
    char* p = out_reserve(out, 8 * kChunk);
    out_commit_to(out, put_escaped(p, t, s, k));
    s += k;
    n -= k;
  }
}

void append_escaped_title(std::string& to, const Escaping& how, std::string_view title) {
  for (char ch : title) {
    auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80) {
      to += ch;  // part of a valid UTF-8 sequence
    } else {
      to += escaped(how, b);
    }
  }
}

bool title_needs_quotes(std::string_view title, char delimiter) {
  if (title.empty()) return true;
  for (char c : title)
    if (csv_special(static_cast<unsigned char>(c), delimiter)) return true;
  return false;
}

}  // namespace kalvo
