#include "csv_input.h"

namespace kalvo {

CsvSyntax csv_syntax(char delimiter) {
  CsvSyntax s{};
  s.delimiter = delimiter;
  s.stops[static_cast<unsigned char>(delimiter)] = true;
  s.stops[static_cast<unsigned char>('\n')] = s.stops[static_cast<unsigned char>('"')] =
      s.stops[static_cast<unsigned char>('\r')] = true;
  // The NUL after the bytes (the buffer's padding) ends a plain run
  // without a bound check; one inside a field is the field's own.
  s.stops[0] = true;
  return s;
}

namespace {

// The quoted field whose text begins at s[i] (after its opening quote) into
// f, up to its closing quote; i is left after it.
CsvRow read_quoted(const char* s, std::size_t n, bool at_end, CsvField& f, std::size_t& i,
                   std::size_t* lines, std::string* problem) {
  const std::size_t first = i;
  for (;;) {
    std::size_t start = i;
    while (i < n && s[i] != '"') {
      if (s[i] == '\n') ++*lines;
      ++i;
    }
    if (f.owned) f.own.append(s + start, i - start);
    if (i == n) {
      if (!at_end) return CsvRow::kMore;
      *problem = "quoted field not closed";
      return CsvRow::kBad;
    }
    if (i + 1 == n && !at_end) return CsvRow::kMore;
    if (i + 1 < n && s[i + 1] == '"') {
      // A doubled quote: the text is copied from here on.
      if (!f.owned) f.own.assign(s + first, i - first);
      f.owned = true;
      f.own += '"';
      i += 2;
      continue;
    }
    if (!f.owned) f.text = std::string_view(s + first, i - first);
    ++i;
    return CsvRow::kRow;
  }
}

// The first stop at or after s[i], four bytes a turn.
inline std::size_t plain_run(const bool* stops, const char* s, std::size_t i) {
  auto stop = [stops, s](std::size_t k) { return stops[static_cast<unsigned char>(s[k])]; };
  for (;; i += 4) {
    if (stop(i)) return i;
    if (stop(i + 1)) return i + 1;
    if (stop(i + 2)) return i + 2;
    if (stop(i + 3)) return i + 3;
  }
}

}  // namespace

CsvRow read_csv_row(const CsvSyntax& syntax, const char* s, std::size_t n, bool at_end,
                    std::vector<CsvField>& fields, std::size_t& fields_used, std::size_t* used,
                    std::size_t* lines, std::string* problem) {
  fields_used = 0;
  std::size_t i = 0;
  *lines = 0;
  bool owned = false;
  // The copied texts are pointed to once the row is whole: the vector may
  // move its fields while it grows.
  auto whole = [&](std::size_t bytes) {
    for (std::size_t k = 0; owned && k < fields_used; ++k)
      if (fields[k].owned) fields[k].text = fields[k].own;
    *used = bytes;
    return CsvRow::kRow;
  };
  const bool* stops = syntax.stops;
  // The vector's size, kept here: from its pointers it costs a division.
  std::size_t size = fields.size();
  for (;;) {
    if (fields_used == size) fields.emplace_back(), ++size;
    CsvField& f = fields[fields_used++];
    if (s[i] == '"' && i < n) {
      f.quoted = true;
      f.owned = false;
      ++i;
      if (CsvRow r = read_quoted(s, n, at_end, f, i, lines, problem); r != CsvRow::kRow) return r;
      owned |= f.owned;
    } else {
      f.quoted = f.owned = false;
      std::size_t start = i;
      for (;;) {
        // s[n] is the buffer's zeroed padding: a stop.
        i = plain_run(stops, s, i);
        if (i >= n) break;
        // A NUL, or a CR that no LF follows in the buffer, is the field's own.
        if (s[i] == 0 || (s[i] == '\r' && !(i + 1 < n && s[i + 1] == '\n'))) {
          ++i;
          continue;
        }
        break;
      }
      if (i > n) i = n;
      f.text = std::string_view(s + start, i - start);
      // The common case: the next field follows.
      if (i < n && s[i] == syntax.delimiter) {
        ++i;
        continue;
      }
      if (i < n && s[i] == '"') {
        *problem = "quote inside an unquoted field";
        return CsvRow::kBad;
      }
    }
    if (i == n && !at_end) return CsvRow::kMore;
    if (i + 1 == n && s[i] == '\r' && !at_end) return CsvRow::kMore;
    if (i == n) return whole(i);
    if (s[i] == syntax.delimiter) {
      ++i;
      continue;
    }
    if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
    if (s[i] == '\n') {
      ++*lines;
      return whole(i + 1);
    }
    if (s[i] == '\r' && i + 1 == n && at_end) return whole(n);
    *problem = "a quoted field runs on after its closing quote";
    return CsvRow::kBad;
  }
}

}  // namespace kalvo
