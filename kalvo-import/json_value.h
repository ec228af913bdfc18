// The values of a record's fields in the export's JSON, each read as one
// kind: the texts of strings and numbers taken where they stand when they
// need no unescaping, the parser's own reading otherwise. Each reader fails
// with p set to the problem, and leaves p alone otherwise.
#ifndef KALVO_IMPORT_JSON_VALUE_H_
#define KALVO_IMPORT_JSON_VALUE_H_

#include <string>
#include <string_view>

#include "record.h"
#include "simdjson.h"

namespace kalvo {

// The parser's words for an error.
std::string json_syntax_of(simdjson::error_code e);
// "field 'KEY' is not WHAT".
std::string json_wrong(const char* key, const char* what);

bool read_number(simdjson::ondemand::value& v, const char* key, double& out, std::string& p);
bool read_integer(simdjson::ondemand::value& v, const char* key, long long& out, std::string& p);
bool read_string(simdjson::ondemand::value& v, const char* key, std::string_view& out,
                 std::string& p);
bool read_hex(simdjson::ondemand::value& v, const char* key, std::string& out, std::string& p);
bool read_bool(simdjson::ondemand::value& v, const char* key, bool& out, std::string& p);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSON_VALUE_H_
