// What a worker does with a chunk of csv: its rows read and their variables
// built, into an arena, up to the first line it cannot take as a row of its
// own (one whose quoted field runs on over lines, a bad one, or one whose
// variable does not build). A chunk whose first line continues a row of
// the chunk before is never used: the importer, which reads that row
// itself, finds it ends past that chunk's end.
#ifndef KALVO_IMPORT_CSV_WORK_H_
#define KALVO_IMPORT_CSV_WORK_H_

#include "csv_record.h"
#include "line_pool.h"
#include "variable_builder.h"

namespace kalvo {

// What the pool's workers need to prepare csv, kept by the caller while
// they run.
struct CsvConfig {
  const Builder* builder;
  const CsvLayout* layout;
};

LineWork csv_line_work(const CsvConfig& config);

}  // namespace kalvo

#endif  // KALVO_IMPORT_CSV_WORK_H_
