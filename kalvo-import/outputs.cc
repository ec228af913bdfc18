#include "outputs.h"

#include <cerrno>
#include <cstring>

namespace kalvo {
namespace {

std::string folded(const std::string& s) {
  std::string k = s;
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

std::string open_failure(const std::string& path, int err) {
  return path + ": " + std::strerror(err != 0 ? err : EIO);
}

}  // namespace

std::string last_part(const std::string& title) {
  std::size_t slash = title.find_last_of("/\\");
  std::string last = slash == std::string::npos ? title : title.substr(slash + 1);
  if (last.empty() || last == "." || last == ".." || last.find(':') != std::string::npos) return {};
  return last;
}

std::string outputs_begin(OutputSet& o, const std::string& title) {
  ++o.files;
  o.variables_in_file = 0;
  o.current = nullptr;
  std::string path = o.output;
  std::string key;
  if (o.directory.empty()) {
    if (o.files > 1) return {};  // only counted: an error once the input is read
  } else {
    std::string last = last_part(title);
    if (last.empty()) return "file '" + title + "': no usable last part for --directory";
    key = folded(last);
    for (const PendingOutput& p : o.pending)
      if (p.key == key) return "two files named " + last + " for --directory";
    path = o.directory + "/" + last;
  }
  FileId id;
  if (o.has_input_id && regular_file_id(path, id) && same_file(id, o.input_id))
    return "the output " + path + " is the input";
  kalvo_writer* w = nullptr;
  errno = 0;
  int s = o.sink != nullptr ? kalvo_create_callback(o.sink, o.sink_ctx, &w)
                            : kalvo_create(path.c_str(), &w);
  if (s != KALVO_OK) return o.failure = open_failure(path, s == KALVO_ERR_OPEN ? errno : ENOMEM);
  o.pending.push_back({path, key, w});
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

// The one place where the outputs are put at their paths: each writer is
// committed (and flushed to disk) on its own, one after another.
std::string outputs_commit(OutputSet& o) {
  std::string problem;
  for (PendingOutput& p : o.pending) {
    if (!problem.empty()) {
      kalvo_abort(p.writer);
    } else {
      int err = 0;
      kalvo_writer* w = p.writer;
      err = kalvo_writer_os_error(w);
      int s = kalvo_commit(w);
      if (s != KALVO_OK)
        problem = open_failure(p.path, s == KALVO_ERR_WRITE && err == 0 ? errno : err);
    }
    p.writer = nullptr;
  }
  o.pending.clear();
  o.current = nullptr;
  return problem;
}

void outputs_abort(OutputSet& o) {
  for (PendingOutput& p : o.pending) kalvo_abort(p.writer);
  o.pending.clear();
  o.current = nullptr;
}

}  // namespace kalvo
