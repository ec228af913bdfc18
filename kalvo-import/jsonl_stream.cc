#include "jsonl_stream.h"

#include <cstring>

#include "json_record.h"
#include "jsonl_line.h"

namespace kalvo {

const char* walk_jsonl_stream(simdjson::ondemand::parser& parser, Record& r, const char* p,
                              const char* end, std::size_t batch_size, const LineTaker& t,
                              std::size_t& lines, bool& failed) {
  lines = 0;
  failed = false;
  simdjson::ondemand::document_stream docs;
  if (parser.iterate_many(p, static_cast<std::size_t>(end - p), batch_size).get(docs)) return p;
  for (auto it = docs.begin(); it != docs.end(); ++it) {
    // The next line that is not blank, and its first byte.
    const char* nl = p;
    const char* first = p;
    while (p < end) {
      nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      first = p;
      while (first < nl && is_line_space(*first)) ++first;
      if (first < nl) break;
      ++lines;
      p = nl + 1;
    }
    // It begins there when the documents before it were taken (the checks
    // below); the test guards against surprises in the stream's indexing.
    simdjson::ondemand::document_reference doc;
    const char* at = nullptr;
    if (p == end || (*it).get(doc) || doc.current_location().get(at) || at != first) return p;
    simdjson::ondemand::object object;
    record_clear(r);
    if (doc.get_object().get(object) || !read_json_record(object, r).empty()) return p;
    // The object must close on its line, with nothing but blanks after it:
    // whatever follows, up to the next document, is white space.
    const char* next = nullptr;
    auto e = doc.current_location().get(next);
    std::size_t len = static_cast<std::size_t>(nl - p);
    Took took;
    if (e == simdjson::OUT_OF_BOUNDS) {
      took = t.alone(t.ctx, p, len, lines);
    } else {
      const char* close = next;
      while (close > first && (is_line_space(close[-1]) || close[-1] == '\n')) --close;
      if (e || next <= nl || close > nl) return p;
      took = t.record(t.ctx, p, len, lines, r);
    }
    if (took != Took::kYes) {
      failed = took == Took::kFailed;
      return p;
    }
    ++lines;
    p = nl + 1;
  }
  return p;
}

}  // namespace kalvo
