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

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSON_RECORD_H_
