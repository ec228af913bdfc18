#include "csv_input.h"

#include "csv_record.h"

namespace kalvo {
namespace {

struct CsvReader {
  InputBuffer& in;
  Importer& im;
  CsvSyntax syntax;
  std::vector<CsvField> fields;
  CsvLayout layout;
  Record r;
  std::size_t line = 1;  // the line the next row begins on
};

std::string place(const CsvReader& s, std::size_t row_line) {
  return s.in.name + ":" + std::to_string(row_line) + ": ";
}

std::string about(const Record& r) {
  return r.has_name ? "variable " + std::string(r.name) + ": " : "";
}

// The row in fields[0, n), which began on row_line, imported.
std::string take_row(CsvReader& s, std::size_t n, std::size_t row_line) {
  if (n == 1 && s.fields[0].text.empty() && !s.fields[0].quoted) return {};  // an empty line
  record_clear(s.r);
  std::string p = read_csv_record(s.fields, n, s.layout, s.r);
  if (p.empty()) importer_record(s.im, s.r, true, p);
  return p.empty() ? "" : place(s, row_line) + about(s.r) + p;
}

enum class Read : unsigned char { kRow, kBlank, kMore, kFailed };

// The next row of the buffer, read and imported (the header row: read as
// the layout).
Read read_row(CsvReader& s, bool have_layout, std::string& problem) {
  InputBuffer& in = s.in;
  std::size_t used = 0, lines = 0, n = 0;
  CsvRow row = read_csv_row(s.syntax, in.data + in.begin, in.end - in.begin, in.eof, s.fields, n,
                            &used, &lines, &problem);
  if (row == CsvRow::kMore) return Read::kMore;
  std::size_t row_line = s.line;
  if (row == CsvRow::kBad) {
    problem = place(s, row_line) + problem;
    return Read::kFailed;
  }
  in.begin += used;
  s.line += lines;
  // Blank lines before the header row are no layout.
  if (!have_layout && n == 1 && s.fields[0].text.empty() && !s.fields[0].quoted)
    return Read::kBlank;
  problem = have_layout ? take_row(s, n, row_line) : read_csv_layout(s.fields, n, s.layout);
  if (problem.empty()) return Read::kRow;
  if (!have_layout) problem = place(s, row_line) + problem;
  return Read::kFailed;
}

std::string read_rows(CsvReader& s, bool have_layout) {
  InputBuffer& in = s.in;
  for (;;) {
    if (in.begin == in.end && in.eof) break;
    std::string problem;
    switch (read_row(s, have_layout, problem)) {
      case Read::kRow:
        have_layout = true;
        break;
      case Read::kBlank:
        break;
      case Read::kMore:
        if (in.begin == 0 && in.end >= kInputBufferSize)
          return in.name + ":" + std::to_string(s.line) + ": row longer than " +
                 std::to_string(kInputBufferSize) + " bytes";
        input_fill(in);
        if (in.error != 0) return input_failure(in);
        break;
      case Read::kFailed:
        return problem;
    }
  }
  return {};  // an empty input has no layout, and gives no file at all
}

}  // namespace

std::string import_csv(InputBuffer& in, Importer& im, const CsvDialect& dialect) {
  CsvReader s{in, im, csv_syntax(dialect.delimiter), {}, {}, {}, 1};
  s.layout.has_null = dialect.has_null;
  s.layout.null_text = dialect.null_text;
  if (!dialect.header) csv_export_layout(s.layout);
  return read_rows(s, !dialect.header);
}

}  // namespace kalvo
