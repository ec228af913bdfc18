#include "jsonl_window.h"

#include <cstring>

#include "json_place.h"
#include "json_record.h"
#include "jsonl_line.h"

namespace kalvo {

JsonlReader::JsonlReader() {
#ifdef SIMDJSON_THREADS_ENABLED
  window_parser.threaded = false;  // one thread reads: the stream indexes its window itself
#endif
}

namespace {

// The importer's problem q with the record read into rd.r: its place is its
// line's first byte.
std::string record_problem(const JsonlReader& rd, const char* line_start, const std::string& q) {
  return json_place(*rd.input, line_start, line_start, rd.line) + json_about(rd.r) + q;
}

bool all_space(const char* p, const char* end) {
  for (; p < end; ++p)
    if (!is_line_space(*p) && *p != '\n') return false;
  return true;
}

const char* line_end(const char* p, const char* end) {
  return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

// Reads the stream's documents, each against the next line with content,
// while each is its line's alone. Returns "" or an importer's problem; pos
// is the first line not imported.
std::string read_stream(JsonlReader& rd, const char* start, std::size_t len, Importer& im,
                        std::size_t& pos) {
  simdjson::ondemand::document_stream stream;
  if (rd.window_parser.iterate_many(start, len, kJsonlWindow).get(stream)) return {};
  const char* end = start + len;
  // Most windows hold no backslash: then no line's strings need a look.
  bool window_escapes = std::memchr(start, '\\', len) != nullptr;
  for (auto it = stream.begin(); it != stream.end();) {
    // Blank lines have no document.
    const char* line = start + pos;
    const char* nl = line_end(line, end);
    const char* first = line;
    while (first < nl && is_line_space(*first)) ++first;
    if (first == nl) {
      ++rd.line;
      pos = static_cast<std::size_t>(nl + 1 - start);
      if (pos == len) return {};
      continue;
    }
    simdjson::ondemand::document_reference doc;
    simdjson::ondemand::object object;
    if ((*it).get(doc) || doc.get_object().get(object)) return {};
    record_clear(rd.r);
    bool escapes =
        window_escapes && std::memchr(first, '\\', static_cast<std::size_t>(nl - first)) != nullptr;
    if (!read_json_record(object, rd.r, escapes, rd.problem)) return {};
    // The next document begins after this line, past blank lines only: the
    // object ended on its line, and nothing followed it there.
    ++it;
    std::size_t next = it != stream.end() ? it.current_index() : len;
    if (start + next <= nl || !all_space(nl + 1, start + next)) return {};
    ++rd.line;
    if (!importer_record(im, rd.r, true, rd.problem)) return record_problem(rd, line, rd.problem);
    pos = static_cast<std::size_t>(nl + 1 - start);
  }
  return {};
}

}  // namespace

std::string import_jsonl_line(JsonlReader& rd, const char* start, std::size_t len, Importer& im) {
  ++rd.line;
  JsonlLine l{rd.input, start, len, rd.readable_end, rd.line};
  std::string problem;
  switch (parse_jsonl_line(rd.line_parser, l, rd.r, &problem)) {
    case LineKind::kBlank:
      return {};
    case LineKind::kBad:
      return problem;
    case LineKind::kRecord:
      break;
  }
  if (!importer_record(im, rd.r, true, rd.problem)) return record_problem(rd, start, rd.problem);
  return {};
}

std::string import_jsonl_window(JsonlReader& rd, const char* start, std::size_t len, Importer& im) {
  std::size_t pos = 0;
  if (std::string p = read_stream(rd, start, len, im, pos); !p.empty()) return p;
  // The lines left, each alone.
  const char* end = start + len;
  for (const char* line = start + pos; line < end;) {
    const char* nl = line_end(line, end);
    if (std::string p = import_jsonl_line(rd, line, static_cast<std::size_t>(nl - line), im);
        !p.empty())
      return p;
    line = nl + 1;
  }
  return {};
}

}  // namespace kalvo
