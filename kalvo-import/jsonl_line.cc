/*
 * Parses one line as a single JSON object and gives each failure a place in the input. Blank lines
 * return before the record is cleared, so r then keeps its earlier content.
 */
#include "jsonl_line.h"

#include <cstring>

#include "json_place.h"
#include "json_record.h"

namespace kalvo {

LineKind parse_jsonl_line(simdjson::ondemand::parser& parser, const JsonlLine& line, Record& r,
                          std::string* problem) {
  const char* start = line.start;
  std::size_t k = 0;
  while (k < line.len && is_line_space(start[k])) ++k;
  if (k == line.len) return LineKind::kBlank;
  std::size_t room = static_cast<std::size_t>(line.readable_end - start);
  simdjson::ondemand::document doc;
  simdjson::ondemand::object object;
  record_clear(r);
  auto fail = [&](const char* pos, const std::string& what) {
    if (problem != nullptr) *problem = json_place(*line.input, start, pos, line.number) + what;
    return LineKind::kBad;
  };
  // No document exists yet to ask for a location, so the line's start is used.
  if (auto e = parser.iterate(start, line.len, room).get(doc); e)
    return fail(start, json_syntax(e));
  if (auto e = doc.get_object().get(object); e)
    return fail(json_where(doc, start),
                e == simdjson::INCORRECT_TYPE ? "a line is not an object" : json_syntax(e));
  // One scan of the line spares each string its own search for backslashes.
  bool escapes = std::memchr(start, '\\', line.len) != nullptr;
  if (std::string p; !read_json_record(object, r, escapes, p))
    return fail(json_where(doc, start), json_about(r) + p);
  // Reading the object does not reject what follows it: {} {} on one line fails only here.
  if (!json_at_end(doc)) return fail(json_where(doc, start + line.len), "content after the object");
  return LineKind::kRecord;
}

}  // namespace kalvo
