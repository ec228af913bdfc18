/*
 * Moves an input's files through one writer at a time and puts the results in place together at
 * the end. Each outputs_begin first stages the writer before it in the batch, then checks the new
 * path and opens the next writer. outputs_commit stages the last one and commits the batch, or
 * aborts it when staging failed; outputs_abort drops everything. A sink's writer bypasses the
 * batch and stays open in sink_writer until one of these two ends it.
 */
#include "outputs.h"

#include <cerrno>
#include <cstring>

namespace kalvo {
namespace {

std::string folded(const std::string& s) {
  std::string k = s;
  // Folds ASCII letters only: "Data.8xp" and "DATA.8XP" share a key, while bytes of other letters
  // stay as they are.
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

std::string open_failure(const std::string& path, int err) {
  // An errno still 0 becomes EIO, so that no failure is reported as a success.
  return path + ": " + std::strerror(err != 0 ? err : EIO);
}

}  // namespace

std::string last_part(const std::string& title) {
  std::size_t slash = title.find_last_of("/\\");
  std::string last = slash == std::string::npos ? title : title.substr(slash + 1);
  if (last.empty() || last == "." || last == ".." || last.find(':') != std::string::npos) return {};
  return last;
}

// Hands the current file, written whole, to the batch.
std::string stage_current(OutputSet& o) {
  kalvo_writer* w = o.current;
  // Cleared before the commit, so that outputs_abort does not abort a writer already handed over.
  o.current = nullptr;
  if (w == nullptr || w == o.sink_writer) return {};
  errno = 0;
  if (kalvo_batch_commit_writer(o.batch, w) == KALVO_OK) return {};
  return o.failure = open_failure(o.current_path, errno);
}

std::string outputs_begin(OutputSet& o, const std::string& title) {
  if (std::string p = stage_current(o); !p.empty()) return p;
  ++o.files;
  o.variables_in_file = 0;
  o.current = nullptr;
  std::string path = o.output;
  std::string key;
  if (o.directory.empty()) {
    // From the second file on, current stays nullptr while files goes on counting.
    if (o.files > 1) return {};  // only counted: an error once the input is read
  } else {
    std::string last = last_part(title);
    if (last.empty()) return "file '" + title + "': no usable last part for --directory";
    key = folded(last);
    // Compared by folded key, as names differing only in case could overwrite each other.
    for (const PendingOutput& p : o.pending)
      if (p.key == key) return "two files named " + last + " for --directory";
    path = o.directory + "/" + last;
  }
  FileId id;
  if (o.has_input_id && regular_file_id(path, id) && same_file(id, o.input_id))
    return "the output " + path + " is the input";
  kalvo_writer* w = nullptr;
  errno = 0;
  int s = KALVO_OK;
  if (o.sink != nullptr) {
    s = kalvo_create_callback(o.sink, o.sink_ctx, &w);
    o.sink_writer = w;
  } else {
    if (o.batch == nullptr) s = kalvo_batch_new(0, &o.batch);
    if (s == KALVO_OK) s = kalvo_batch_create(o.batch, path.c_str(), &w);
  }
  if (s != KALVO_OK) return o.failure = open_failure(path, s == KALVO_ERR_OPEN ? errno : ENOMEM);
  o.pending.push_back({path, key});
  o.current = w;
  o.current_path = path;
  return {};
}

std::string output_failure(OutputSet& o, int status, kalvo_writer* w) {
  if (status == KALVO_ERR_WRITE) {
    int err = w != nullptr ? kalvo_writer_os_error(w) : 0;
    return o.failure = open_failure(o.current_path, err);
  }
  return o.failure = o.current_path + ": " + kalvo_strerror(status);
}

// The one place where the outputs are put at their paths: the last file
// is handed to the batch, which flushes them all at once and renames each.
std::string outputs_commit(OutputSet& o) {
  std::string problem = stage_current(o);
  if (o.sink_writer != nullptr) {
    int err = kalvo_writer_os_error(o.sink_writer);
    if (kalvo_commit(o.sink_writer) != KALVO_OK && problem.empty())
      problem = open_failure(o.current_path, err);
    o.sink_writer = nullptr;
  }
  if (o.batch != nullptr) {
    if (!problem.empty()) {
      kalvo_batch_abort(o.batch);
    } else {
      errno = 0;
      if (kalvo_batch_commit(o.batch) != KALVO_OK)
        problem = open_failure(o.pending.size() == 1 ? o.pending[0].path : o.directory, errno);
    }
    o.batch = nullptr;
  }
  o.pending.clear();
  return problem;
}

void outputs_abort(OutputSet& o) {
  // The sink's writer is also current while its file is open; the test keeps it from being aborted
  // twice.
  if (o.current != nullptr && o.current != o.sink_writer) kalvo_abort(o.current);
  kalvo_abort(o.sink_writer);
  kalvo_batch_abort(o.batch);
  o.current = nullptr;
  o.sink_writer = nullptr;
  o.batch = nullptr;
  o.pending.clear();
}

}  // namespace kalvo
