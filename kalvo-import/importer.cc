#include "importer.h"

#include <cstring>

namespace kalvo {
namespace {

// A tail is shorter than a header: at most 31 bytes.
constexpr std::size_t kMaxTailSize = 31;

std::string put_tail(Importer& im, std::string_view tail) {
  if (tail.size() > kMaxTailSize)
    return "tail of " + std::to_string(tail.size()) + " bytes, more than " +
           std::to_string(kMaxTailSize);
  kalvo_writer* w = im.outputs.current;
  im.tailed = true;
  if (w == nullptr) return {};
  int s = kalvo_put_tail(w, tail.data(), tail.size());
  if (s == KALVO_ERR_STATE) return "a tail after a cut value";
  if (s != KALVO_OK) return output_failure(im.outputs, s, w);
  return {};
}

}  // namespace

std::string importer_encoding(Importer& im, std::string_view name) {
  if (name == im.said_page) return {};
  CodePage page;
  std::string named(name);
  if (std::string p = load_code_page(named, page); !p.empty())
    return "encoding '" + named + "': " + p;
  if (std::memcmp(page.point, im.page.point, sizeof page.point) != 0) {
    if (im.page_given) {
      im.page_conflict = true;
      return "the texts were exported with code page " + named + ", not " + im.builder.page_name +
             " (-e): give -e " + named + " or none";
    }
    im.page = page;
    encoder_init(*im.encoder, page);
    im.builder.page_name = named;
  }
  im.said_page = named;
  return {};
}

namespace {

void note_name(Importer& im, std::string_view name) {
  // Array elements have no name of their own.
  if (name.empty() || name_set_note(im.names, name) != NameSeen::kAgain) return;
  if (im.warnings.size() < kNameSetNames)
    im.warnings.push_back("file '" + im.title + "': two variables named '" + std::string(name) +
                          "' (each is written)");
}

}  // namespace

std::string importer_begin_file(Importer& im, const std::string& title) {
  name_set_next_file(im.names);
  im.in_file = true;
  im.tailed = false;
  im.title = title;
  return outputs_begin(im.outputs, title);
}

std::string importer_end_file(Importer& im, const std::string& tail) {
  im.in_file = false;
  if (tail.empty()) return {};
  return put_tail(im, tail);
}

namespace {

// The file of a record of jsonl or csv: a new one begins where it differs.
// False with p set to the problem.
bool begin_record(Importer& im, std::string_view file, bool grouped, std::string& p) {
  if (grouped && (!im.in_file || file != im.title)) {
    im.in_file = false;
    p = importer_begin_file(im, std::string(file));
    if (!p.empty()) return false;
  }
  if (!im.tailed) return true;
  p = "a record after its file's tail";
  return false;
}

// False with p set to the problem.
bool put_built(Importer& im, const Variable& v, std::string& p) {
  kalvo_writer* w = im.outputs.current;
  if (w == nullptr) return true;
  int s = put_variable(w, v);
  if (s == KALVO_OK) return true;
  p = s == KALVO_ERR_STATE ? "a variable after a cut value" : output_failure(im.outputs, s, w);
  return false;
}

// p set to what; whether it is empty.
bool set_problem(std::string what, std::string& p) {
  p = std::move(what);
  return p.empty();
}

}  // namespace

bool importer_record(Importer& im, const Record& r, bool grouped, std::string& p) {
  if (!begin_record(im, r.file, grouped, p)) return false;
  if (!r.encoding.empty() && !set_problem(importer_encoding(im, r.encoding), p)) return false;
  // A file's own record (jsonl and csv, with --raw): a file without
  // variables, its code page and its tail.
  if (grouped && !r.has_name && !r.has_type && !r.has_value && !r.encoding.empty()) {
    if (im.outputs.variables_in_file > 0)
      return set_problem("a file's own record after its variables", p);
    return r.tail.empty() || set_problem(put_tail(im, r.tail), p);
  }
  if (std::string q = build_variable(im.builder, r, im.variable); !q.empty())
    return set_problem(std::move(q), p);
  if (!put_built(im, im.variable, p)) return false;
  ++im.outputs.variables_in_file;
  note_name(im, r.name);
  if (im.written != nullptr) im.written(im.written_ctx, r);
  if (grouped && r.has_tail && !r.tail.empty()) return set_problem(put_tail(im, r.tail), p);
  return true;
}

std::string importer_finish(Importer& im) {
  OutputSet& o = im.outputs;
  if (o.directory.empty() && o.files > 1)
    return "the input holds " + std::to_string(o.files) +
           " files; -o takes one (name a folder with --directory)";
  // An empty memory file has a record of its own: an input without any
  // holds no file, and must not replace one.
  if (o.files == 0) return "the input holds no file: nothing was written";
  return {};
}

}  // namespace kalvo
