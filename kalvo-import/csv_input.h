// The export's csv: RFC 4180, a header row naming the columns, one row per
// variable, read forward in blocks.
#ifndef KALVO_IMPORT_CSV_INPUT_H_
#define KALVO_IMPORT_CSV_INPUT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "importer.h"
#include "input_buffer.h"

namespace kalvo {

struct CsvField {
  std::string text;
  bool quoted = false;
};

enum class CsvRow : unsigned char { kRow, kMore, kBad };

// Reads one row from s[0, n) (the whole rest of the input when at_end).
// kRow: fields hold it, *used the bytes it took, *lines its line ends.
// kMore: the row goes past n. kBad: *problem says why, *lines where.
CsvRow read_csv_row(const char* s, std::size_t n, bool at_end, std::vector<CsvField>& fields,
                    std::size_t& fields_used, std::size_t* used, std::size_t* lines,
                    std::string* problem);

// Returns "" when the whole input was read and imported, else the problem
// with its place: "INPUT:LINE: [variable NAME: ]what".
std::string import_csv(InputBuffer& in, Importer& im);

}  // namespace kalvo

#endif  // KALVO_IMPORT_CSV_INPUT_H_
