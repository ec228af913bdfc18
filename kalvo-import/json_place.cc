/*
 * Turns the JSON parser's errors and positions into the text of messages, and tells from its
 * position whether anything is left unread.
 */
#include "json_place.h"

namespace kalvo {

std::string json_syntax(simdjson::error_code e) { return simdjson::error_message(e); }

std::string json_place(const std::string& input, const char* text, const char* pos,
                       std::size_t first_line) {
  // Both count from 1, and a column counts bytes, not characters. With first_line 1, the b of "{\n
  // ab" is at 2:3.
  std::size_t line = first_line, column = 1;
  for (const char* p = text; p < pos; ++p) {
    if (*p == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return input + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

const char* json_where(simdjson::ondemand::document& doc, const char* fallback) {
  const char* p = nullptr;
  if (doc.current_location().get(p) != simdjson::SUCCESS || p == nullptr) return fallback;
  return p;
}

bool json_at_end(simdjson::ondemand::document& doc) {
  const char* p = nullptr;
  // Once the document is read to its end the parser reports its position as out of bounds; every
  // other answer counts as not at the end.
  return doc.current_location().get(p) == simdjson::OUT_OF_BOUNDS;
}

std::string json_about(const Record& r) {
  return r.has_name ? "variable " + std::string(r.name) + ": " : std::string();
}

}  // namespace kalvo
