// What the readers of the three formats hand their records to: it groups
// them into files, builds each variable and writes it.
#ifndef KALVO_IMPORT_IMPORTER_H_
#define KALVO_IMPORT_IMPORTER_H_

#include <string>
#include <string_view>

#include "output_set.h"
#include "prepared_run.h"
#include "record.h"
#include "variable_builder.h"

namespace kalvo {

struct Importer {
  Builder builder;
  OutputSet outputs;
  Variable variable;
  bool in_file = false;
  bool tailed = false;  // the current file's tail is written: no record may follow
  std::string title;    // the current file's name
  // Told of each record once it was written (the fuzzer's check).
  void (*written)(void* ctx, const Record& r) = nullptr;
  void* written_ctx = nullptr;
};

// json: a file object begins, and ends with its tail (maybe empty).
std::string importer_begin_file(Importer& im, const std::string& title);
std::string importer_end_file(Importer& im, const std::string& tail);

// One record. In jsonl and csv (grouped true) a record whose file differs
// from the one before begins a new file, and a record's tail ends its file.
std::string importer_record(Importer& im, const Record& r, bool grouped);

// A run of records of jsonl or csv whose variables were written already,
// on another thread: what importer_record does for each after the building,
// but for telling written. A non-empty tail ends the file.
std::string importer_run(Importer& im, const Run& run);

// After the last record: "" or the problem (such as more files than -o
// can take).
std::string importer_finish(Importer& im);

}  // namespace kalvo

#endif  // KALVO_IMPORT_IMPORTER_H_
