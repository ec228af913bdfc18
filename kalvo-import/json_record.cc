#include "json_record.h"

#include <cstring>
#include <string_view>

namespace kalvo {
namespace {

using simdjson::ondemand::json_type;
using simdjson::ondemand::value;

std::string syntax(simdjson::error_code e) { return simdjson::error_message(e); }

std::string wrong(const char* key, const char* what) {
  return std::string("field '") + key + "' is not " + what;
}

// A number's exact double, from its text (simdjson's own parse is exact
// too; from_chars is what the rest of the program trusts).
std::string read_number(value& v, const char* key, double& out) {
  std::string_view token = v.raw_json_token();
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                            token.back() == '\r'))
    token.remove_suffix(1);
  if (!parse_number(token.data(), token.size(), out)) return wrong(key, "a number");
  return "";
}

std::string read_integer(value& v, const char* key, long long& out) {
  std::int64_t n;
  if (auto e = v.get_int64().get(n); e)
    return e == simdjson::INCORRECT_TYPE || e == simdjson::NUMBER_ERROR ? wrong(key, "an integer")
                                                                        : syntax(e);
  out = n;
  return "";
}

std::string read_value(value& v, Record& r) {
  json_type t;
  if (auto e = v.type().get(t); e) return syntax(e);
  r.has_value = true;
  switch (t) {
    case json_type::null: {
      bool null = false;
      if (auto e = v.is_null().get(null); e || !null) return e ? syntax(e) : "bad null";
      r.kind = ValueKind::kNull;
      return "";
    }
    case json_type::string:
      r.kind = ValueKind::kString;
      return read_json_string(v, "value", r.text);
    case json_type::number:
      r.kind = ValueKind::kNumber;
      return read_number(v, "value", r.number);
    case json_type::boolean:
      r.kind = ValueKind::kBool;
      if (auto e = v.get_bool().get(r.logical); e) return syntax(e);
      return "";
    default:
      return wrong("value", "a text, a number, true, false or null");
  }
}

enum class Field : unsigned char {
  kOther,
  kName,
  kType,
  kValue,
  kWidth,
  kDecimals,
  kFile,
  kText,
  kJulian,
  kCut,
  kHeader,
  kRaw,
  kTail
};

// The field a key names: by its length first, so that most keys are told
// apart by one comparison.
Field field_of(std::string_view k) {
  switch (k.size()) {
    case 3:
      return k == "cut" ? Field::kCut : k == "raw" ? Field::kRaw : Field::kOther;
    case 4:
      return k == "name"   ? Field::kName
             : k == "type" ? Field::kType
             : k == "file" ? Field::kFile
             : k == "text" ? Field::kText
             : k == "tail" ? Field::kTail
                           : Field::kOther;
    case 5:
      return k == "value" ? Field::kValue : k == "width" ? Field::kWidth : Field::kOther;
    case 6:
      return k == "julian" ? Field::kJulian : k == "header" ? Field::kHeader : Field::kOther;
    case 8:
      return k == "decimals" ? Field::kDecimals : Field::kOther;
    default:
      return Field::kOther;
  }
}

}  // namespace

std::string read_json_string(value& v, const char* key, std::string_view& out) {
  // A string without escapes is taken where it stands (the parser has
  // checked its UTF-8); only one with a backslash is unescaped.
  std::string_view token = v.raw_json_token();
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                            token.back() == '\r'))
    token.remove_suffix(1);
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"' &&
      token.find('\\') == std::string_view::npos) {
    out = token.substr(1, token.size() - 2);
    return "";
  }
  if (auto e = v.get_string().get(out); e)
    return e == simdjson::INCORRECT_TYPE ? wrong(key, "a text") : syntax(e);
  return "";
}

std::string read_json_hex(value& v, const char* key, std::string& out) {
  std::string_view s;
  if (auto e = v.get_string().get(s); e)
    return e == simdjson::INCORRECT_TYPE ? wrong(key, "a text") : syntax(e);
  if (std::string p = hex_to_bytes(s.data(), s.size(), out); !p.empty())
    return std::string("field '") + key + "': " + p;
  return "";
}

std::string read_json_record(simdjson::ondemand::object& object, Record& r) {
  for (auto field : object) {
    // The keys are compared as they stand: the export's are plain ASCII,
    // and a key spelled with escapes is taken for an unknown one.
    simdjson::ondemand::raw_json_string raw_key;
    if (auto e = field.key().get(raw_key); e) return syntax(e);
    const char* k = raw_key.raw();
    std::size_t len = 0;
    while (k[len] != '"' && k[len] != '\\' && len < 16) ++len;
    std::string_view key(k, k[len] == '"' ? len : 0);
    value v;
    if (auto e = field.value().get(v); e) return syntax(e);
    std::string p;
    switch (field_of(key)) {
      case Field::kName:
        r.has_name = true;
        p = read_json_string(v, "name", r.name);
        break;
      case Field::kType:
        r.has_type = true;
        p = read_json_string(v, "type", r.type);
        break;
      case Field::kValue:
        p = read_value(v, r);
        break;
      case Field::kWidth:
        r.has_width = true;
        p = read_integer(v, "width", r.width);
        break;
      case Field::kDecimals:
        r.has_decimals = true;
        p = read_integer(v, "decimals", r.decimals);
        break;
      case Field::kFile:
        p = read_json_string(v, "file", r.file);
        break;
      case Field::kText:
        p = read_json_string(v, "text", r.special);
        break;
      case Field::kJulian:
        r.has_julian = true;
        p = read_number(v, "julian", r.julian);
        break;
      case Field::kCut:
        if (auto e = v.get_bool().get(r.cut); e)
          p = e == simdjson::INCORRECT_TYPE ? wrong("cut", "true or false") : syntax(e);
        break;
      case Field::kHeader: {
        r.has_header = true;
        std::string bytes;
        p = read_json_hex(v, "header", bytes);
        if (p.empty() && bytes.size() != sizeof r.header)
          p = "field 'header' holds " + std::to_string(bytes.size()) + " bytes, not 32";
        if (p.empty()) std::memcpy(r.header, bytes.data(), sizeof r.header);
        break;
      }
      case Field::kRaw:
        r.has_raw = true;
        p = read_json_hex(v, "raw", r.raw);
        break;
      case Field::kTail:
        r.has_tail = true;
        p = read_json_hex(v, "tail", r.tail);
        break;
      case Field::kOther:
        break;
    }
    if (!p.empty()) return p;
  }
  return "";
}

}  // namespace kalvo
