#include "json_record.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "json_value.h"

namespace kalvo {
namespace {

using simdjson::ondemand::json_type;
using simdjson::ondemand::value;

std::string syntax(simdjson::error_code e) { return json_syntax_of(e); }

bool fail_with(std::string what, std::string& p) {
  p = std::move(what);
  return false;
}

bool read_value(value& v, Record& r, bool escapes, std::string& p) {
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
      return read_string(v, "value", r.text, escapes, p);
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

// Eight bytes at k as a little-endian word, the same on every host (the
// compiler makes one load of it where the host is little-endian).
std::uint64_t word_at(const char* k) {
  auto b = [k](int i) { return std::uint64_t{static_cast<unsigned char>(k[i])} << 8 * i; };
  return b(0) | b(1) | b(2) | b(3) | b(4) | b(5) | b(6) | b(7);
}

// A key and its closing quote as word_at reads them: up to seven bytes and
// the quote in the word, the bytes past it masked off; an eight-byte key
// fills the word, and its quote is the ninth byte.
struct KeyWord {
  std::uint64_t word, mask;
};

constexpr KeyWord key_word(const char* key) {
  int n = 0;
  while (key[n] != 0) ++n;
  std::uint64_t w = n < 8 ? '"' : 0;
  for (int i = n - 1; i >= 0; --i) w = w << 8 | static_cast<unsigned char>(key[i]);
  return {w, n < 8 ? (std::uint64_t{1} << 8 * (n + 1)) - 1 : ~std::uint64_t{0}};
}

constexpr KeyWord kName = key_word("name"), kType = key_word("type"), kText = key_word("text"),
                  kTail = key_word("tail"), kValue = key_word("value"), kWidth = key_word("width"),
                  kDecimals = key_word("decimals"), kFile = key_word("file"),
                  kJulian = key_word("julian"), kCut = key_word("cut"),
                  kHeader = key_word("header"), kRaw = key_word("raw"),
                  kEncoding = key_word("encoding");

// The field that the key at k names (k is the key's first byte, after its
// quote): its bytes up to the closing quote compared as they stand, a word
// at a time. The export's keys are plain ASCII; a key spelled with escapes
// is taken for an unknown one. The nine bytes read lie within the key or
// its padded buffer.
Field field_at(const char* k) {
  std::uint64_t w = word_at(k);
  auto is = [w, k](KeyWord key) {
    return (w & key.mask) == key.word && (key.mask != ~std::uint64_t{0} || k[8] == '"');
  };
  switch (k[0]) {
    case 'n':
      return is(kName) ? Field::kName : Field::kOther;
    case 't':
      return is(kType)   ? Field::kType
             : is(kText) ? Field::kText
             : is(kTail) ? Field::kTail
                         : Field::kOther;
    case 'v':
      return is(kValue) ? Field::kValue : Field::kOther;
    case 'w':
      return is(kWidth) ? Field::kWidth : Field::kOther;
    case 'd':
      return is(kDecimals) ? Field::kDecimals : Field::kOther;
    case 'f':
      return is(kFile) ? Field::kFile : Field::kOther;
    case 'j':
      return is(kJulian) ? Field::kJulian : Field::kOther;
    case 'c':
      return is(kCut) ? Field::kCut : Field::kOther;
    case 'e':
      return is(kEncoding) ? Field::kEncoding : Field::kOther;
    case 'h':
      return is(kHeader) ? Field::kHeader : Field::kOther;
    case 'r':
      return is(kRaw) ? Field::kRaw : Field::kOther;
    default:
      return Field::kOther;
  }
}

bool read_header(value& v, Record& r, std::string& p) {
  r.has_header = true;
  std::string bytes;
  if (!read_hex(v, "header", bytes, p)) return false;
  // The copy below takes exactly the array's size from bytes, so a shorter text would be read past
  // its end and a longer one cut.
  if (bytes.size() != sizeof r.header) {
    p = "field 'header' holds " + std::to_string(bytes.size()) + " bytes, not 32";
    return false;
  }
  std::memcpy(r.header, bytes.data(), sizeof r.header);
  return true;
}

bool read_field(Field f, value& v, Record& r, bool escapes, std::string& p) {
  switch (f) {
    case Field::kName:
      r.has_name = true;
      return read_string(v, "name", r.name, escapes, p);
    case Field::kType:
      r.has_type = true;
      return read_string(v, "type", r.type, escapes, p);
    case Field::kValue:
      return read_value(v, r, escapes, p);
    case Field::kWidth:
      r.has_width = true;
      return read_integer(v, "width", r.width, p);
    case Field::kDecimals:
      r.has_decimals = true;
      return read_integer(v, "decimals", r.decimals, p);
    case Field::kFile:
      return read_string(v, "file", r.file, escapes, p);
    case Field::kText:
      return read_string(v, "text", r.special, escapes, p);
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
      return read_string(v, "encoding", r.encoding, escapes, p);
    case Field::kOther:
      break;
  }
  return true;
}

}  // namespace

bool read_json_record(simdjson::ondemand::object& object, Record& r, bool escapes, std::string& p) {
  unsigned seen = 0;
  for (auto field : object) {
    simdjson::ondemand::raw_json_string raw_key;
    value v;
    if (auto e = field.key().get(raw_key); e) return fail_with(syntax(e), p);
    if (auto e = field.value().get(v); e) return fail_with(syntax(e), p);
    Field f = field_at(raw_key.raw());
    unsigned bit = 1u << static_cast<unsigned>(f);
    if (f != Field::kOther && (seen & bit) != 0)
      return fail_with(std::string("duplicated key '") + kFieldNames[static_cast<int>(f)] + "'", p);
    seen |= bit;
    if (!read_field(f, v, r, escapes, p)) return false;
  }
  return true;
}

}  // namespace kalvo
