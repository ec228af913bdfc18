#include "json_record.h"

#include <cstring>
#include <string_view>

#include "json_value.h"

namespace kalvo {
namespace {

using simdjson::ondemand::json_type;
using simdjson::ondemand::value;

std::string syntax(simdjson::error_code e) { return json_syntax_of(e); }

bool read_value(value& v, Record& r, std::string& p) {
  json_type t;
  if (auto e = v.type().get(t); e) {
    p = syntax(e);
    return false;
  }
  r.has_value = true;
  switch (t) {
    case json_type::null: {
      bool null = false;
      if (auto e = v.is_null().get(null); e || !null) {
        p = e ? syntax(e) : "bad null";
        return false;
      }
      r.kind = ValueKind::kNull;
      return true;
    }
    case json_type::string:
      r.kind = ValueKind::kString;
      return read_string(v, "value", r.text, p);
    case json_type::number:
      r.kind = ValueKind::kNumber;
      return read_number(v, "value", r.number, p);
    case json_type::boolean:
      r.kind = ValueKind::kBool;
      if (auto e = v.get_bool().get(r.logical); e) {
        p = syntax(e);
        return false;
      }
      return true;
    default:
      p = json_wrong("value", "a text, a number, true, false or null");
      return false;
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
  kTail,
  kEncoding
};

constexpr const char* kFieldNames[] = {"",         "name", "type", "value",   "width",
                                       "decimals", "file", "text", "julian",  "cut",
                                       "header",   "raw",  "tail", "encoding"};

// The field that the key at k names (k is the key's first byte, after its
// quote): its bytes up to the closing quote compared as they stand. The
// export's keys are plain ASCII; a key spelled with escapes is taken for an
// unknown one. The bytes compared lie within the key or its padded buffer.
Field field_at(const char* k) {
  auto is = [k](const char* key, std::size_t n) { return std::memcmp(k, key, n) == 0; };
  switch (k[0]) {
    case 'n':
      return is("name\"", 5) ? Field::kName : Field::kOther;
    case 't':
      return is("type\"", 5)   ? Field::kType
             : is("text\"", 5) ? Field::kText
             : is("tail\"", 5) ? Field::kTail
                               : Field::kOther;
    case 'v':
      return is("value\"", 6) ? Field::kValue : Field::kOther;
    case 'w':
      return is("width\"", 6) ? Field::kWidth : Field::kOther;
    case 'd':
      return is("decimals\"", 9) ? Field::kDecimals : Field::kOther;
    case 'f':
      return is("file\"", 5) ? Field::kFile : Field::kOther;
    case 'j':
      return is("julian\"", 7) ? Field::kJulian : Field::kOther;
    case 'c':
      return is("cut\"", 4) ? Field::kCut : Field::kOther;
    case 'e':
      return is("encoding\"", 9) ? Field::kEncoding : Field::kOther;
    case 'h':
      return is("header\"", 7) ? Field::kHeader : Field::kOther;
    case 'r':
      return is("raw\"", 4) ? Field::kRaw : Field::kOther;
    default:
      return Field::kOther;
  }
}

}  // namespace

std::string read_json_string(value& v, const char* key, std::string_view& out) {
  std::string p;
  read_string(v, key, out, p);
  return p;
}

std::string read_json_hex(value& v, const char* key, std::string& out) {
  std::string p;
  read_hex(v, key, out, p);
  return p;
}

namespace {

bool read_header(value& v, Record& r, std::string& p) {
  r.has_header = true;
  std::string bytes;
  if (!read_hex(v, "header", bytes, p)) return false;
  if (bytes.size() != sizeof r.header) {
    p = "field 'header' holds " + std::to_string(bytes.size()) + " bytes, not 32";
    return false;
  }
  std::memcpy(r.header, bytes.data(), sizeof r.header);
  return true;
}

bool read_field(Field f, value& v, Record& r, std::string& p) {
  switch (f) {
    case Field::kName:
      r.has_name = true;
      return read_string(v, "name", r.name, p);
    case Field::kType:
      r.has_type = true;
      return read_string(v, "type", r.type, p);
    case Field::kValue:
      return read_value(v, r, p);
    case Field::kWidth:
      r.has_width = true;
      return read_integer(v, "width", r.width, p);
    case Field::kDecimals:
      r.has_decimals = true;
      return read_integer(v, "decimals", r.decimals, p);
    case Field::kFile:
      return read_string(v, "file", r.file, p);
    case Field::kText:
      return read_string(v, "text", r.special, p);
    case Field::kJulian:
      r.has_julian = true;
      return read_number(v, "julian", r.julian, p);
    case Field::kCut:
      return read_bool(v, "cut", r.cut, p);
    case Field::kHeader:
      return read_header(v, r, p);
    case Field::kRaw:
      r.has_raw = true;
      return read_hex(v, "raw", r.raw, p);
    case Field::kTail:
      r.has_tail = true;
      return read_hex(v, "tail", r.tail, p);
    case Field::kEncoding:
      return read_string(v, "encoding", r.encoding, p);
    case Field::kOther:
      break;
  }
  return true;
}

}  // namespace

std::string read_json_record(simdjson::ondemand::object& object, Record& r) {
  std::string p;
  unsigned seen = 0;
  for (auto field : object) {
    simdjson::ondemand::raw_json_string raw_key;
    if (auto e = field.key().get(raw_key); e) return syntax(e);
    value v;
    if (auto e = field.value().get(v); e) return syntax(e);
    Field f = field_at(raw_key.raw());
    unsigned bit = 1u << static_cast<unsigned>(f);
    if (f != Field::kOther && (seen & bit) != 0)
      return std::string("duplicated key '") + kFieldNames[static_cast<int>(f)] + "'";
    seen |= bit;
    if (!read_field(f, v, r, p)) return p;
  }
  return p;
}

}  // namespace kalvo
