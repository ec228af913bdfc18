/*
 * Converts single JSON field values to C++ types and words the failures. A value of the wrong kind
 * is reported with its field's name, while other parser errors keep simdjson's own message. The
 * integer and string readers here are the slower paths that the header's inline readers fall back
 * to.
 */
#include "json_value.h"

namespace kalvo {

std::string json_syntax_of(simdjson::error_code e) { return simdjson::error_message(e); }

std::string json_wrong(const char* key, const char* what) {
  return std::string("field '") + key + "' is not " + what;
}

using simdjson::ondemand::value;

// A number's exact double, from its text (simdjson's own parse is exact
// too; from_chars is what the rest of the program trusts).
bool read_number(value& v, const char* key, double& out, std::string& p) {
  std::string_view token = token_of(v);
  if (parse_number(token.data(), token.size(), out)) return true;
  p = number_problem(token.data(), token.size(), std::string("field '") + key + "'");
  return false;
}

bool read_other_integer(value& v, const char* key, long long& out, std::string& p) {
  std::int64_t i;
  if (auto e = v.get_int64().get(i); e) {
    // NUMBER_ERROR counts as a wrong kind too, since the parser gives it for number text that is
    // no valid integer, such as 1.5.
    p = e == simdjson::INCORRECT_TYPE || e == simdjson::NUMBER_ERROR ? json_wrong(key, "an integer")
                                                                     : json_syntax_of(e);
    return false;
  }
  // Assigned only after success, so a failed read leaves out as it was.
  out = i;
  return true;
}

bool read_escaped_string(value& v, const char* key, std::string_view& out, std::string& p) {
  // The view points into the parser's string buffer, so it lasts only until that parser's next
  // parse.
  if (auto e = v.get_string().get(out); e) {
    p = e == simdjson::INCORRECT_TYPE ? json_wrong(key, "a text") : json_syntax_of(e);
    return false;
  }
  return true;
}

bool read_hex(value& v, const char* key, std::string& out, std::string& p) {
  std::string_view s;
  if (auto e = v.get_string().get(s); e) {
    p = e == simdjson::INCORRECT_TYPE ? json_wrong(key, "a text") : json_syntax_of(e);
    return false;
  }
  // An empty result from hex_to_bytes means success; otherwise its text becomes the end of the
  // message.
  if (std::string h = hex_to_bytes(s.data(), s.size(), out); !h.empty()) {
    p = std::string("field '") + key + "': " + h;
    return false;
  }
  return true;
}

bool read_bool(value& v, const char* key, bool& out, std::string& p) {
  if (auto e = v.get_bool().get(out); e) {
    p = e == simdjson::INCORRECT_TYPE ? json_wrong(key, "true or false") : json_syntax_of(e);
    return false;
  }
  return true;
}

}  // namespace kalvo
