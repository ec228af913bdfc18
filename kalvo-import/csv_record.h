// The export's csv, row by row: the header row naming the columns, and a
// row read into a record by those names.
#ifndef KALVO_IMPORT_CSV_RECORD_H_
#define KALVO_IMPORT_CSV_RECORD_H_

#include <cstddef>
#include <string>
#include <vector>

#include "csv_input.h"
#include "record.h"

namespace kalvo {

struct CsvLayout {
  int at[13];  // the field index of each known column, or -1
  bool has_null = false;
  std::string_view null_text;  // an unquoted field of it is empty
};

// The columns in the export's order, for a csv without its header row:
// those of --raw after the others, where a row has them.
void csv_export_layout(CsvLayout& l);

// The columns that the header row's fields[0, n) name. "" or the problem.
std::string read_csv_layout(const std::vector<CsvField>& fields, std::size_t n, CsvLayout& l);

// The row fields[0, n) into r (cleared before). "" or the problem.
std::string read_csv_record(const std::vector<CsvField>& fields, std::size_t n, const CsvLayout& l,
                            Record& r);

}  // namespace kalvo

#endif  // KALVO_IMPORT_CSV_RECORD_H_
