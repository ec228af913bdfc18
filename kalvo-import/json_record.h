// A variable's record in the export's JSON: an object read into a Record.
#ifndef KALVO_IMPORT_JSON_RECORD_H_
#define KALVO_IMPORT_JSON_RECORD_H_

#include <string>

#include "record.h"
#include "simdjson.h"

namespace kalvo {

// Reads the fields of the object into r (unknown keys are skipped).
// escapes: whether its text may hold a backslash (false: its strings are
// taken as they stand, unlooked at). False with p set to the problem; a
// JSON syntax error is the parser's own words.
bool read_json_record(simdjson::ondemand::object& object, Record& r, bool escapes, std::string& p);

// The hex of a string value into bytes; "" or the problem, naming key.
std::string read_json_hex(simdjson::ondemand::value& value, const char* key, std::string& out);

// A JSON string value's text, or the problem naming key.
std::string read_json_string(simdjson::ondemand::value& value, const char* key,
                             std::string_view& out);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSON_RECORD_H_
