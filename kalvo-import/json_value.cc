#include "json_value.h"

#include <cstdint>
#include <cstring>

namespace kalvo {

std::string json_syntax_of(simdjson::error_code e) { return simdjson::error_message(e); }

std::string json_wrong(const char* key, const char* what) {
  return std::string("field '") + key + "' is not " + what;
}

namespace {

using simdjson::ondemand::value;

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value's text, without the white space that follows it up to the next
// token.
std::string_view token_of(value& v) {
  std::string_view token = v.raw_json_token();
  while (!token.empty() && is_json_space(token.back())) token.remove_suffix(1);
  return token;
}

// What simdjson takes for the end of a number: white space or a structural
// character.
bool ends_number(char c) {
  return is_json_space(c) || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}';
}

// Whether s[0, n) holds a backslash: 8 bytes at a time (a word with a byte
// equal to it has a zero byte once xored with backslashes).
bool has_backslash(const char* s, std::size_t n) {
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

}  // namespace

// A number's exact double, from its text (simdjson's own parse is exact
// too; from_chars is what the rest of the program trusts).
bool read_number(value& v, const char* key, double& out, std::string& p) {
  std::string_view token = token_of(v);
  if (parse_number(token.data(), token.size(), out)) return true;
  p = json_wrong(key, "a number");
  return false;
}

bool read_integer(value& v, const char* key, long long& out, std::string& p) {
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
  std::int64_t i;
  if (auto e = v.get_int64().get(i); e) {
    p = e == simdjson::INCORRECT_TYPE || e == simdjson::NUMBER_ERROR ? json_wrong(key, "an integer")
                                                                     : json_syntax_of(e);
    return false;
  }
  out = i;
  return true;
}

bool read_string(value& v, const char* key, std::string_view& out, std::string& p) {
  // A string without escapes is taken where it stands (the parser has
  // checked its UTF-8); only one with a backslash is unescaped.
  std::string_view token = token_of(v);
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
    if (!has_backslash(token.data() + 1, token.size() - 2)) {
      out = token.substr(1, token.size() - 2);
      return true;
    }
  }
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
