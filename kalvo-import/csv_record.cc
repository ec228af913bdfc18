#include "csv_record.h"

#include <charconv>
#include <cstring>

namespace kalvo {
namespace {

enum Column {
  kFile,
  kName,
  kType,
  kWidth,
  kDecimals,
  kValue,
  kText,
  kJulian,
  kCut,
  kHeader,
  kRaw,
  kTail,
  kEncoding,
  kColumns
};
// The array's length is written out by hand in the header; this stops the build when a column is
// added here and not there.
static_assert(sizeof(CsvLayout::at) / sizeof(int) == kColumns);

constexpr const char* kColumnNames[kColumns] = {"file",  "name", "type",    "width", "decimals",
                                                "value", "text", "julian",  "cut",   "header",
                                                "raw",   "tail", "encoding"};

}  // namespace

void csv_export_layout(CsvLayout& l) {
  // file ... cut, then header, raw, encoding, tail.
  const Column order[] = {kFile,   kName, kType,   kWidth, kDecimals, kValue, kText,
                          kJulian, kCut,  kHeader, kRaw,   kEncoding, kTail};
  for (int i = 0; i < kColumns; ++i) l.at[order[i]] = i;
}

std::string read_csv_layout(const std::vector<CsvField>& fields, std::size_t n, CsvLayout& l) {
  for (int& a : l.at) a = -1;
  for (std::size_t i = 0; i < n; ++i) {
    for (int c = 0; c < kColumns; ++c) {
      if (fields[i].text != kColumnNames[c]) continue;
      if (l.at[c] >= 0)
        return std::string("column '") + kColumnNames[c] + "' twice in the header row";
      l.at[c] = static_cast<int>(i);
    }
  }
  for (Column c : {kName, kType, kValue})
    if (l.at[c] < 0) return std::string("no column '") + kColumnNames[c] + "' in the header row";
  return {};
}

namespace {

// The readers of a column fail with p set, and leave p alone otherwise.
// An integer; "10.0" too, as a spreadsheet or pandas writes a column of
// integers that has an empty field. Apart from the short digits read
// inline, so that the common case costs no call.
[[gnu::noinline]] bool other_integer(std::string_view s, const char* what, long long& out,
                                     std::string& p) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  const char* last = s.data() + s.size();
  if (ec == std::errc() && end + 1 < last && *end == '.') {
    const char* z = end + 1;
    while (z < last && *z == '0') ++z;
    if (z == last) end = last;
  }
  if (ec == std::errc() && end == last) return true;
  p = std::string("column '") + what + "' is not an integer";
  return false;
}

inline bool integer(std::string_view s, const char* what, long long& out, std::string& p) {
  // Up to 3 digits, what widths and decimals are: read here.
  if (!s.empty() && s.size() <= 3) {
    long long x = 0;
    std::size_t k = 0;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') x = x * 10 + (s[k++] - '0');
    if (k == s.size()) {
      out = x;
      return true;
    }
  }
  return other_integer(s, what, out, p);
}

// true and false in the other spellings: as spreadsheets and pandas write
// them back (True, TRUE), and as the listing shows them (.T.).
[[gnu::noinline]] bool other_boolean(std::string_view s, const char* what, bool& out,
                                     std::string& p) {
  for (const char* t : {"True", "TRUE", ".T.", ".t."})
    if (s == t) return out = true;
  for (const char* f : {"False", "FALSE", ".F.", ".f."}) {
    if (s == f) {
      out = false;
      return true;
    }
  }
  p = std::string("column '") + what + "' is not true or false";
  return false;
}

// true and false as the export writes them, else the other spellings.
inline bool boolean(std::string_view s, const char* what, bool& out, std::string& p) {
  if (s.size() == 5 && std::memcmp(s.data(), "false", 5) == 0) {
    out = false;
    return true;
  }
  if (s.size() == 4 && std::memcmp(s.data(), "true", 4) == 0) {
    out = true;
    return true;
  }
  return other_boolean(s, what, out, p);
}

// The value column by the type letter: C is always a text; for the others
// an empty field is null.
bool read_value(const CsvField& f, Record& r, std::string& p) {
  r.has_value = true;
  if (r.type == "C") {
    r.kind = ValueKind::kString;
    r.text = f.text;
    return true;
  }
  if (f.text.empty() && !f.quoted) return true;
  if (r.type == "N") {
    r.kind = ValueKind::kNumber;
    if (parse_number(f.text.data(), f.text.size(), r.number)) return true;
    p = number_problem(f.text.data(), f.text.size(), "value");
    return false;
  }
  if (r.type == "L") {
    r.kind = ValueKind::kBool;
    return boolean(f.text, "value", r.logical, p);
  }
  r.kind = ValueKind::kString;  // D, and a value for another letter, which is refused later
  r.text = f.text;
  return true;
}

}  // namespace

std::string read_csv_record(const std::vector<CsvField>& fields, std::size_t n, const CsvLayout& l,
                            Record& r) {
  static const CsvField kNull;
  auto at = [&](Column c) -> const CsvField* {
    int i = l.at[c];
    if (i < 0 || static_cast<std::size_t>(i) >= n) return nullptr;
    const CsvField* f = &fields[static_cast<std::size_t>(i)];
    // --null's text stands for an empty field, but in a C value, a text.
    if (l.has_null && !f->quoted && f->text == l.null_text && !(c == kValue && r.type == "C"))
      return &kNull;
    return f;
  };
  auto text = [&](Column c) -> const std::string_view* {
    const CsvField* f = at(c);
    return f != nullptr ? &f->text : nullptr;
  };
  if (const std::string_view* s = text(kFile)) r.file = *s;
  if (const std::string_view* s = text(kName)) r.has_name = true, r.name = *s;
  if (const std::string_view* s = text(kType)) r.has_type = true, r.type = *s;
  std::string p;
  if (const std::string_view* s = text(kWidth); s && !s->empty())
    r.has_width = true, integer(*s, "width", r.width, p);
  if (const std::string_view* s = text(kDecimals); p.empty() && s && !s->empty())
    r.has_decimals = true, integer(*s, "decimals", r.decimals, p);
  if (const CsvField* f = at(kValue); p.empty() && f && r.has_type) read_value(*f, r, p);
  if (const std::string_view* s = text(kText); p.empty() && s) r.special = *s;
  if (const std::string_view* s = text(kJulian); p.empty() && s && !s->empty()) {
    r.has_julian = true;
    if (!parse_number(s->data(), s->size(), r.julian))
      p = number_problem(s->data(), s->size(), "column 'julian'");
  }
  if (const std::string_view* s = text(kCut); p.empty() && s && !s->empty())
    boolean(*s, "cut", r.cut, p);
  if (const std::string_view* s = text(kHeader); p.empty() && s && !s->empty()) {
    std::string bytes;
    r.has_header = true;
    if (std::string h = hex_to_bytes(s->data(), s->size(), bytes); !h.empty())
      p = "column 'header': " + h;
    else if (bytes.size() != sizeof r.header)
      p = "column 'header' holds " + std::to_string(bytes.size()) + " bytes, not 32";
    else
      std::memcpy(r.header, bytes.data(), sizeof r.header);
  }
  if (const std::string_view* s = text(kRaw); p.empty() && s && r.has_header) {
    r.has_raw = true;
    if (std::string h = hex_to_bytes(s->data(), s->size(), r.raw); !h.empty())
      p = "column 'raw': " + h;
  } else if (p.empty() && s && !s->empty()) {
    r.has_raw = true;  // raw bytes without a header: refused by the builder
  }
  if (const std::string_view* s = text(kEncoding); p.empty() && s) r.encoding = *s;
  // A file's own record: nothing but the file, its code page and its tail.
  if (p.empty() && !r.encoding.empty() && r.name.empty() && r.type.empty() && !r.has_width &&
      !r.has_decimals && !r.has_header) {
    const CsvField* value = at(kValue);
    if (value == nullptr || (value->text.empty() && !value->quoted))
      r.has_name = r.has_type = r.has_value = false;
  }
  if (const std::string_view* s = text(kTail); p.empty() && s && !s->empty()) {
    r.has_tail = true;
    if (std::string h = hex_to_bytes(s->data(), s->size(), r.tail); !h.empty())
      p = "column 'tail': " + h;
  }
  return p;
}

}  // namespace kalvo
