// The places and words of the json and jsonl readers' messages.
#ifndef KALVO_IMPORT_JSON_PLACE_H_
#define KALVO_IMPORT_JSON_PLACE_H_

#include <cstddef>
#include <string>

#include "record.h"
#include "simdjson.h"

namespace kalvo {

// The parser's own words for e.
std::string json_syntax(simdjson::error_code e);

// "INPUT:LINE:COLUMN: " for the byte at pos of text, whose first byte is on
// line first_line.
std::string json_place(const std::string& input, const char* text, const char* pos,
                       std::size_t first_line);

// Where the parser stands in doc, or fallback when it cannot tell.
const char* json_where(simdjson::ondemand::document& doc, const char* fallback);

// Whether the document holds nothing after what was read.
bool json_at_end(simdjson::ondemand::document& doc);

// "variable NAME: " when r has a name, else "".
std::string json_about(const Record& r);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSON_PLACE_H_
