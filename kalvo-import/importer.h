// What the readers of the three formats hand their records to: it groups
// them into files, builds each variable and writes it.
#ifndef KALVO_IMPORT_IMPORTER_H_
#define KALVO_IMPORT_IMPORTER_H_

#include <string>
#include <string_view>
#include <vector>

#include "edit.h"
#include "name_set.h"
#include "outputs.h"
#include "record.h"

namespace kalvo {

struct Importer {
  Builder builder;
  OutputSet outputs;
  Variable variable;
  bool in_file = false;
  bool tailed = false;  // the current file's tail is written: no record may follow
  std::string title;    // the current file's name
  // The code page of the texts: the one -e named (given set), or else the
  // one the input says its texts were decoded with (the export's --raw).
  Encoder* encoder = nullptr;
  CodePage page;
  bool page_given = false;
  bool page_conflict = false;         // the input's code page is not -e's: a usage error
  std::string said_page;              // the last code page the input named
  NameSet names;                      // the current file's, as far as they are checked
  std::vector<std::string> warnings;  // printed once the whole input was written
  // Told of each record once it was written (the fuzzer's check).
  void (*written)(void* ctx, const Record& r) = nullptr;
  void* written_ctx = nullptr;
};

// json: a file object begins, and ends with its tail (maybe empty).
std::string importer_begin_file(Importer& im, const std::string& title);
std::string importer_end_file(Importer& im, const std::string& tail);

// The input says its texts were decoded with the code page called name:
// taken when -e named none, else compared with -e's. "" or the problem.
std::string importer_encoding(Importer& im, std::string_view name);

// One record. In jsonl and csv (grouped true) a record whose file differs
// from the one before begins a new file, and a record's tail ends its file.
// False with p set to the problem.
bool importer_record(Importer& im, const Record& r, bool grouped, std::string& p);

// After the last record: "" or the problem (such as more files than -o
// can take).
std::string importer_finish(Importer& im);

}  // namespace kalvo

#endif  // KALVO_IMPORT_IMPORTER_H_
