#include "importer.h"

#include "memfile_format.h"

namespace kalvo {
namespace {

std::string put_tail(Importer& im, std::string_view tail) {
  if (tail.size() > kMaxTailSize)
    return "tail of " + std::to_string(tail.size()) + " bytes, more than " +
           std::to_string(kMaxTailSize);
  kalvo_writer* w = im.outputs.current;
  im.tailed = true;
  if (w == nullptr) return "";
  int s = kalvo_put_tail(w, tail.data(), tail.size());
  if (s == KALVO_ERR_STATE) return "a tail after a cut value";
  if (s != KALVO_OK) return output_failure(im.outputs, s, w);
  return "";
}

}  // namespace

std::string importer_begin_file(Importer& im, const std::string& title) {
  im.in_file = true;
  im.tailed = false;
  im.title = title;
  return outputs_begin(im.outputs, title);
}

std::string importer_end_file(Importer& im, const std::string& tail) {
  im.in_file = false;
  if (tail.empty()) return "";
  return put_tail(im, tail);
}

namespace {

// The file of a record of jsonl or csv: a new one begins where it differs.
std::string begin_record(Importer& im, std::string_view file, bool grouped) {
  if (grouped && (!im.in_file || file != im.title)) {
    im.in_file = false;
    if (std::string p = importer_begin_file(im, std::string(file)); !p.empty()) return p;
  }
  if (im.tailed) return "a record after its file's tail";
  return "";
}

// Writes v, or else the bytes of a run's variables.
std::string put_built(Importer& im, const Variable* v, std::string_view bytes) {
  kalvo_writer* w = im.outputs.current;
  if (w == nullptr) return "";
  int s = v != nullptr ? put_variable(w, *v) : kalvo_put_variables(w, bytes.data(), bytes.size());
  if (s == KALVO_ERR_STATE) return "a variable after a cut value";
  if (s != KALVO_OK) return output_failure(im.outputs, s, w);
  return "";
}

}  // namespace

std::string importer_record(Importer& im, const Record& r, bool grouped) {
  if (std::string p = begin_record(im, r.file, grouped); !p.empty()) return p;
  if (std::string p = build_variable(im.builder, r, im.variable); !p.empty()) return p;
  if (std::string p = put_built(im, &im.variable, {}); !p.empty()) return p;
  if (im.written != nullptr) im.written(im.written_ctx, r);
  if (grouped && r.has_tail && !r.tail.empty()) return put_tail(im, r.tail);
  return "";
}

std::string importer_run(Importer& im, const Run& run) {
  // The record before it was this file's: the importer is in that file.
  if (run.same_file) {
    if (im.tailed) return "a record after its file's tail";
  } else if (std::string q = begin_record(im, run.file, true); !q.empty()) {
    return q;
  }
  if (std::string q = put_built(im, nullptr, run.bytes); !q.empty()) return q;
  if (!run.tail.empty()) return put_tail(im, run.tail);
  return "";
}

std::string importer_finish(Importer& im) {
  OutputSet& o = im.outputs;
  if (o.directory.empty() && o.files > 1)
    return "the input holds " + std::to_string(o.files) +
           " files; -o takes one (name a folder with --directory)";
  // An input without any record still gives its one file: an empty one.
  if (o.directory.empty() && o.files == 0)
    if (std::string p = outputs_begin(o, ""); !p.empty()) return p;
  return "";
}

}  // namespace kalvo
