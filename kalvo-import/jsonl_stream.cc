#include <cstring>

#include "json_place.h"
#include "json_record.h"
#include "jsonl_line.h"
#include "jsonl_reader.h"

namespace kalvo {
namespace {

// The bytes of a block that one stage 1 of the document stream indexes: a
// batch's index takes a few bytes per byte of input, and the next batch's
// is made on a thread of its own while this one's records are read.
constexpr std::size_t kBatchSize = 512 * 1024;

}  // namespace

// The stream indexes the lines a batch at a time rather than one by one.
// Each document is taken only when it is the one object of its line; the
// first that is not (an error, two documents on a line, one over several
// lines), and all after it, are left to jsonl_import_lines. So is the last
// document of each batch, whose end the stream does not show.
std::string jsonl_import_stream(JsonlReader& s, const char* p, const char* end) {
  simdjson::ondemand::document_stream docs;
  if (s.stream_parser.iterate_many(p, static_cast<std::size_t>(end - p), kBatchSize).get(docs))
    return jsonl_import_lines(s, p, end);
  for (auto it = docs.begin(); it != docs.end(); ++it) {
    // The next line that is not blank, and its first byte.
    const char* nl = p;
    const char* first = p;
    while (p < end) {
      nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      first = p;
      while (first < nl && is_line_space(*first)) ++first;
      if (first < nl) break;
      ++s.line;
      p = nl + 1;
    }
    // It begins there when the documents before it were taken (the checks
    // below); the test guards against surprises in the stream's indexing.
    simdjson::ondemand::document_reference doc;
    const char* at = nullptr;
    if (p == end || (*it).get(doc) || doc.current_location().get(at) || at != first) break;
    simdjson::ondemand::object object;
    record_clear(s.r);
    if (doc.get_object().get(object) || !read_json_record(object, s.r).empty()) break;
    // The object must close on its line, with nothing but blanks after it:
    // whatever follows, up to the next document, is white space.
    const char* next = nullptr;
    auto e = doc.current_location().get(next);
    if (e == simdjson::OUT_OF_BOUNDS) {
      // The last of its batch.
      if (std::string problem = jsonl_import_lines(s, p, nl + 1); !problem.empty()) return problem;
      p = nl + 1;
      continue;
    }
    const char* close = next;
    while (close > first && (is_line_space(close[-1]) || close[-1] == '\n')) --close;
    if (e || next <= nl || close > nl) break;
    ++s.line;
    if (std::string problem = importer_record(s.im, s.r, true); !problem.empty())
      return json_place(s.in.name, p, p, s.line) + json_about(s.r) + problem;
    p = nl + 1;
  }
  return jsonl_import_lines(s, p, end);
}

}  // namespace kalvo
