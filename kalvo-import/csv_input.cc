#include "csv_input.h"

#include <cstring>

#include "csv_record.h"

namespace kalvo {

std::string import_csv(InputBuffer& in, Importer& im) {
  std::vector<CsvField> fields;
  CsvLayout layout;
  bool have_layout = false;
  Record r;
  std::size_t line = 1;
  for (;;) {
    if (in.begin == in.end && in.eof) break;
    std::size_t used = 0, lines = 0, n = 0;
    std::string problem;
    CsvRow row = read_csv_row(in.data + in.begin, in.end - in.begin, in.eof, fields, n, &used,
                              &lines, &problem);
    if (row == CsvRow::kMore) {
      if (in.begin == 0 && in.end >= kInputBufferSize)
        return in.name + ":" + std::to_string(line) + ": row longer than " +
               std::to_string(kInputBufferSize) + " bytes";
      input_fill(in);
      if (in.error != 0) return in.name + ": " + std::strerror(in.error);
      continue;
    }
    // The row's place, made only for a message.
    auto at = [&, row_line = line] { return in.name + ":" + std::to_string(row_line) + ": "; };
    if (row == CsvRow::kBad) return at() + problem;
    in.begin += used;
    line += lines;
    if (!have_layout) {
      if (std::string p = read_csv_layout(fields, n, layout); !p.empty()) return at() + p;
      have_layout = true;
      continue;
    }
    if (n == 1 && fields[0].text.empty() && !fields[0].quoted) continue;  // an empty line
    record_clear(r);
    std::string p = read_csv_record(fields, n, layout, r);
    if (p.empty()) p = importer_record(im, r, true);
    if (!p.empty()) return at() + (r.has_name ? "variable " + std::string(r.name) + ": " : "") + p;
  }
  if (!have_layout) return "";  // an empty input: no file at all
  return "";
}

}  // namespace kalvo
