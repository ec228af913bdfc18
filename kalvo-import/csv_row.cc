#include "csv_input.h"

namespace kalvo {

CsvRow read_csv_row(const char* s, std::size_t n, bool at_end, std::vector<CsvField>& fields,
                    std::size_t& fields_used, std::size_t* used, std::size_t* lines,
                    std::string* problem) {
  fields_used = 0;
  std::size_t i = 0;
  *lines = 0;
  for (;;) {
    if (fields_used == fields.size()) fields.emplace_back();
    CsvField& f = fields[fields_used++];
    f.text.clear();
    f.quoted = false;
    if (i < n && s[i] == '"') {
      f.quoted = true;
      ++i;
      for (;;) {
        std::size_t start = i;
        while (i < n && s[i] != '"') {
          if (s[i] == '\n') ++*lines;
          ++i;
        }
        f.text.append(s + start, i - start);
        if (i == n) {
          if (!at_end) return CsvRow::kMore;
          *problem = "quoted field not closed";
          return CsvRow::kBad;
        }
        if (i + 1 == n && !at_end) return CsvRow::kMore;
        if (i + 1 < n && s[i + 1] == '"') {
          f.text += '"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
    } else {
      std::size_t start = i;
      while (i < n && s[i] != ',' && s[i] != '\n' && s[i] != '"' &&
             !(s[i] == '\r' && i + 1 < n && s[i + 1] == '\n'))
        ++i;
      if (i < n && s[i] == '"') {
        *problem = "quote inside an unquoted field";
        return CsvRow::kBad;
      }
      f.text.assign(s + start, i - start);
    }
    if (i == n && !at_end) return CsvRow::kMore;
    if (i + 1 == n && s[i] == '\r' && !at_end) return CsvRow::kMore;
    if (i == n) {
      *used = i;
      return CsvRow::kRow;
    }
    if (s[i] == ',') {
      ++i;
      continue;
    }
    if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
    if (s[i] == '\n') {
      ++*lines;
      *used = i + 1;
      return CsvRow::kRow;
    }
    if (s[i] == '\r' && i + 1 == n && at_end) {
      *used = n;
      return CsvRow::kRow;
    }
    *problem = "a quoted field runs on after its closing quote";
    return CsvRow::kBad;
  }
}

}  // namespace kalvo
