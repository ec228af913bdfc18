// The values of a record's fields in the export's JSON, each read as one
// kind: the texts of strings and numbers taken where they stand when they
// need no unescaping, the parser's own reading otherwise. Each reader fails
// with p set to the problem, and leaves p alone otherwise.
#ifndef KALVO_IMPORT_JSON_VALUE_H_
#define KALVO_IMPORT_JSON_VALUE_H_

#include <cstdint>
#include <cstring>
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
// An integer through the parser, which checks its form.
bool read_other_integer(simdjson::ondemand::value& v, const char* key, long long& out,
                        std::string& p);

// A string through the parser, which unescapes it.
bool read_escaped_string(simdjson::ondemand::value& v, const char* key, std::string_view& out,
                         std::string& p);

inline bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value's text, without the white space that follows it up to the next
// token.
inline std::string_view token_of(simdjson::ondemand::value& v) {
  std::string_view token = v.raw_json_token();
  while (!token.empty() && is_json_space(token.back())) token.remove_suffix(1);
  return token;
}

// What simdjson takes for the end of a number: white space or a structural
// character.
inline bool ends_number(char c) {
  return is_json_space(c) || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}';
}

inline bool read_integer(simdjson::ondemand::value& v, const char* key, long long& out,
                         std::string& p) {
  // The plain form the export writes, digits without a leading zero, is
  // read here; every other text is the parser's to take or refuse.
  std::string_view token = v.raw_json_token();
  std::size_t n = 0;
  long long x = 0;
  while (n < token.size() && n < 18 && token[n] >= '0' && token[n] <= '9')
    x = x * 10 + (token[n++] - '0');
  if (n > 0 && (token[0] != '0' || n == 1) && ends_number(token.data()[n])) {
    out = x;
    return true;
  }
  return read_other_integer(v, key, out, p);
}

// Whether s[0, n) holds a backslash: 8 bytes at a time (a word with a byte
// equal to it has a zero byte once xored with backslashes).
inline bool has_backslash(const char* s, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s + i, 8);
    w ^= kOnes * '\\';
    if (((w - kOnes) & ~w & kHighs) != 0) return true;
  }
  for (; i < n; ++i)
    if (s[i] == '\\') return true;
  return false;
}

// A string without escapes is taken where it stands (the parser has
// checked its UTF-8); only one with a backslash is unescaped. escapes:
// whether the string may hold one (false when its whole text holds none).
inline bool read_string(simdjson::ondemand::value& v, const char* key, std::string_view& out,
                        bool escapes, std::string& p) {
  std::string_view token = token_of(v);
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"' &&
      !(escapes && has_backslash(token.data() + 1, token.size() - 2))) {
    out = token.substr(1, token.size() - 2);
    return true;
  }
  return read_escaped_string(v, key, out, p);
}
bool read_hex(simdjson::ondemand::value& v, const char* key, std::string& out, std::string& p);
bool read_bool(simdjson::ondemand::value& v, const char* key, bool& out, std::string& p);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSON_VALUE_H_
