// The export's csv: RFC 4180, a header row naming the columns, one row per
// variable, read forward in blocks.
#ifndef KALVO_IMPORT_CSV_INPUT_H_
#define KALVO_IMPORT_CSV_INPUT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "importer.h"
#include "input.h"

namespace kalvo {

// A field of a row: its text where it stands in the input, or, for a
// quoted one with doubled quotes, in own.
struct CsvField {
  std::string_view text;
  bool quoted = false;
  bool owned = false;
  std::string own;
};

enum class CsvRow : unsigned char { kRow, kMore, kBad };

// What the export's --delimiter, --no-header and --null made of its csv.
struct CsvDialect {
  char delimiter = ',';
  bool header = true;     // a header row names the columns; else the export's order
  bool has_null = false;  // an unquoted field of null_text is empty
  std::string null_text;
};

// The bytes at which an unquoted field's plain run stops: the delimiter,
// the line ends, a quote (refused there), and a CR (which ends it only
// before an LF).
struct CsvSyntax {
  bool stops[256];
  char delimiter;
};
CsvSyntax csv_syntax(char delimiter);

// Reads one row from s[0, n) (the whole rest of the input when at_end).
// kRow: fields hold it (their texts may point into s), *used the bytes it
// took, *lines its line ends.
// kMore: the row goes past n. kBad: *problem says why, *lines where.
CsvRow read_csv_row(const CsvSyntax& syntax, const char* s, std::size_t n, bool at_end,
                    std::vector<CsvField>& fields, std::size_t& fields_used, std::size_t* used,
                    std::size_t* lines, std::string* problem);

// Returns "" when the whole input was read and imported, else the problem
// with its place: "INPUT:LINE: [variable NAME: ]what".
std::string import_csv(InputBuffer& in, Importer& im, const CsvDialect& dialect);

}  // namespace kalvo

#endif  // KALVO_IMPORT_CSV_INPUT_H_
