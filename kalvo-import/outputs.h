// Where the files of an input go: one file (-o) or each under a folder by
// the last part of its name (--directory). Every output is written to a
// temporary file and put in place only once the whole input was good.
#ifndef KALVO_IMPORT_OUTPUTS_H_
#define KALVO_IMPORT_OUTPUTS_H_

#include <string>
#include <vector>

#include "kalvo.h"
#include "libkalvo_fe/files.h"

namespace kalvo {

struct PendingOutput {
  std::string path;
  std::string key;  // the last part, upper-cased: DOS names know no case
};

struct OutputSet {
  std::string output;     // -o FILE, or empty
  std::string directory;  // --directory DIR, or empty
  bool has_input_id = false;
  FileId input_id;  // the input, when it is a file: no output may be it
  std::vector<PendingOutput> pending;
  // The files written so far, whole, each handed to the batch once its
  // input ends: one flush to disk for them all at the end, and no file
  // replaced unless the whole input was good.
  kalvo_batch* batch = nullptr;
  std::size_t files = 0;                // files met in the input
  std::size_t variables_in_file = 0;    // the current file's, so far
  kalvo_writer* current = nullptr;      // the current file's writer; nullptr when only counted
  kalvo_writer* sink_writer = nullptr;  // the writer of sink, committed at the end
  std::string current_path;
  // The failure to open or write an output: reported as it is, not at the
  // place in the input where it happened.
  std::string failure;
  // When set, the one output (-o) goes to this sink instead of a file.
  kalvo_write_fn sink = nullptr;
  void* sink_ctx = nullptr;
};

// The last part of a file's name, after its last '/' or '\'; "" when that
// part is empty, "." or "..", or holds a drive letter (':').
std::string last_part(const std::string& title);

// The next file of the input. Returns "" or the problem.
std::string outputs_begin(OutputSet& o, const std::string& title);

// The problem of a failed put or commit on the current output, by status.
std::string output_failure(OutputSet& o, int status, kalvo_writer* w);

// Puts every output in place, all flushed to disk at once; when one fails
// before the flush, none is replaced. Returns "" or the problem.
std::string outputs_commit(OutputSet& o);

// Drops every output: nothing is written.
void outputs_abort(OutputSet& o);

}  // namespace kalvo

#endif  // KALVO_IMPORT_OUTPUTS_H_
