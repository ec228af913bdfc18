#include "writer.h"

#include <charconv>
#include <cstring>

#include "byte_order.h"
#include "formats.h"
#include "memfile_format.h"
#include "put.h"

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

std::string escaped(Format format, char32_t c) {
  switch (format) {
    case Format::kJson:
    case Format::kJsonl:
      return json_escape(c);
    case Format::kCsv:
      if (c == '"') return "\"\"";
      break;
    case Format::kSql:
      if (c == '\'') return "''";
      break;
  }
  char utf8[4];
  return std::string(utf8, put_utf8(utf8, c));
}

bool csv_special(char32_t c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }

constexpr SmallNumbers make_small_numbers() {
  SmallNumbers s{};
  for (int v = -1; v <= 255; ++v) {
    char* t = s.text[v + 1];
    int n = 0;
    if (v < 0) {
      t[n++] = '-';
      t[n++] = '1';
    } else {
      if (v >= 100) t[n++] = static_cast<char>('0' + v / 100);
      if (v >= 10) t[n++] = static_cast<char>('0' + v / 10 % 10);
      t[n++] = static_cast<char>('0' + v % 10);
    }
    s.len[v + 1] = static_cast<unsigned char>(n);
  }
  return s;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void put_pair(char* p, unsigned v) { std::memcpy(p, kDigitPairs + 2 * v, 2); }

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

// Whether the 8 bytes of w are all plain in t (t.quick set).
inline bool all_plain(const EscapeTable& t, std::uint64_t w) {
  // A byte above 0x7E has its top bit set, or gets it by the +1.
  std::uint64_t bad = ((w + kOnes) | w) & kHighs;
  if (t.quick_low != 0) bad |= (w - kOnes * t.quick_low) & ~w & kHighs;  // a byte below
  for (std::uint64_t special : t.quick_special) bad |= zero_bytes(w ^ special);
  return bad == 0;
}

// Sets up the quick test, when the table allows it: plain from low to 0x7E
// but for at most three bytes.
void set_quick_test(EscapeTable& t, unsigned char low) {
  int count = 0;
  unsigned char special[3] = {0xFF, 0xFF, 0xFF};  // 0xFF fails the test anyway
  t.quick = true;
  for (int b = low; b <= 0x7E; ++b) {
    if (t.plain[b]) continue;
    if (count == 3) {
      t.quick = false;
      break;
    }
    special[count++] = static_cast<unsigned char>(b);
  }
  t.quick_low = low;
  for (int i = 0; i < 3; ++i) t.quick_special[i] = kOnes * special[i];
}

}  // namespace

std::size_t put_utf8(char* p, char32_t c) {
  if (c < 0x80) {
    p[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    p[0] = static_cast<char>(0xC0 | (c >> 6));
    p[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    p[0] = static_cast<char>(0xE0 | (c >> 12));
    p[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    p[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  p[0] = static_cast<char>(0xF0 | (c >> 18));
  p[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  p[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  p[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

void build_escape_table(EscapeTable& t, Format format, const CodePage& page) {
  for (int b = 0; b < 256; ++b) {
    char32_t c = page.point[b];
    // Surrogates and values past U+10FFFF are no characters.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementCharacter;
    std::string e = escaped(format, c);
    set_entry(t, b, e);
    t.plain[b] = e.size() == 1 && static_cast<unsigned char>(e[0]) == b;
    t.needs_quotes[b] = format == Format::kCsv && csv_special(c);
  }
  // JSON escapes the control characters; CSV and SQL pass them.
  set_quick_test(t, format == Format::kJson || format == Format::kJsonl ? 0x20 : 0);
}

char* put_escaped(char* p, const EscapeTable& t, const unsigned char* s, std::size_t n) {
  const unsigned char* end = s + n;
  while (s < end) {
    // Whole words of plain bytes are copied as they are.
    if (t.quick) {
      while (end - s >= 8 && all_plain(t, load_u64le(s))) {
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
    }
  }
  return p;
}

bool field_needs_quotes(const EscapeTable& t, const unsigned char* s, std::size_t n) {
  if (n == 0) return true;  // "" is the empty text; an unquoted empty field is null
  std::size_t i = 0;
  if (t.quick) {
    // A word of plain bytes needs quotes only for a comma, CR or LF ('"'
    // is never plain in CSV).
    for (; n - i >= 8; i += 8) {
      std::uint64_t w = load_u64le(s + i);
      if (!all_plain(t, w)) break;
      if (zero_bytes(w ^ (kOnes * ',')) | zero_bytes(w ^ (kOnes * '\r')) |
          zero_bytes(w ^ (kOnes * '\n')))
        return true;
    }
  }
  for (; i < n; ++i)
    if (t.needs_quotes[s[i]]) return true;
  return false;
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

std::string valid_utf8(std::string_view bytes) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size(), i = 0;
  while (i < n) {
    unsigned char b = s[i];
    std::size_t len = 0;
    char32_t min = 0;
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, min = 0x10000;
    }
    bool ok = len > 0 && i + len <= n;
    char32_t c = len > 0 ? b & (0x7F >> len) : 0;
    for (std::size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    ok = ok && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (ok) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD for this byte; the next starts afresh
      ++i;
    }
  }
  return out;
}

void append_escaped_title(std::string& to, Format format, std::string_view title) {
  for (char ch : title) {
    auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80) {
      to += ch;  // part of a valid UTF-8 sequence
    } else {
      to += escaped(format, b);
    }
  }
}

bool title_needs_quotes(std::string_view title) {
  if (title.empty()) return true;
  for (char c : title)
    if (csv_special(static_cast<unsigned char>(c))) return true;
  return false;
}

constexpr SmallNumbers kSmallNumbers = make_small_numbers();

char* put_count(char* p, std::size_t v) { return std::to_chars(p, p + 24, v).ptr; }

char* put_iso_date(char* p, const CivilDate& d) {
  put_pair(p, d.year / 100);
  put_pair(p + 2, d.year % 100);
  p[4] = '-';
  put_pair(p + 5, d.month);
  p[7] = '-';
  put_pair(p + 8, d.day);
  return p + 10;
}

char* put_special(char* p, Special s) {
  // Padded to 4 bytes each, and copied whole: nan, inf, -inf, or nothing.
  static constexpr char kText[4][4] = {
      {0, 0, 0, 0}, {'n', 'a', 'n', 0}, {'i', 'n', 'f', 0}, {'-', 'i', 'n', 'f'}};
  static constexpr unsigned char kLength[4] = {0, 3, 3, 4};
  auto i = static_cast<std::size_t>(s);
  std::memcpy(p, kText[i], 4);
  return p + kLength[i];
}

void writer_init(Writer& w, Format format, const CodePage& page, std::string_view table,
                 TextOut& out, std::string_view line_end) {
  w.format = format;
  w.out = &out;
  w.line_end = line_end;
  std::memset(w.line_end_copy, 0, sizeof w.line_end_copy);
  w.line_end_len = line_end.size() < 2 ? line_end.size() : 2;
  std::memcpy(w.line_end_copy, line_end.data(), w.line_end_len);
  build_escape_table(w.escape, format, page);
  // A quoted identifier: a quote inside is doubled, though valid names hold none.
  w.table.assign(1, '"');
  for (char c : table) w.table.append(c == '"' ? 2 : 1, c);
  w.table.push_back('"');
  w.files = 0;
  w.variables = 0;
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
