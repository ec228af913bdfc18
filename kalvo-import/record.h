// One variable as the export's json, jsonl or csv give it: its fields read
// but not yet checked against its type letter or the code page. The texts
// are views into the reader's buffers, valid until its next record.
#ifndef KALVO_IMPORT_RECORD_H_
#define KALVO_IMPORT_RECORD_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kalvo {

enum class ValueKind : unsigned char { kNull, kString, kNumber, kBool };

struct Record {
  std::string_view file;      // jsonl and csv: the file the record belongs to (UTF-8)
  std::string_view encoding;  // the code page the export decoded the texts with, or empty
  bool has_name = false;
  std::string_view name;  // UTF-8
  bool has_type = false;
  std::string_view type;  // UTF-8: one character, or none for a NUL type byte
  bool has_width = false, has_decimals = false;
  long long width = 0, decimals = 0;
  bool has_value = false;
  ValueKind kind = ValueKind::kNull;
  std::string_view text;     // kString: UTF-8
  double number = 0;         // kNumber: exact, from the shortest round-trip text
  bool logical = false;      // kBool
  std::string_view special;  // "text": nan, inf or -inf; else empty
  bool has_julian = false;
  double julian = 0;
  bool cut = false;
  bool has_header = false;
  unsigned char header[32] = {};
  bool has_raw = false;
  std::string raw;  // the stored value bytes
  bool has_tail = false;
  std::string tail;  // the file's trailing bytes (jsonl, csv: on its last record)
};

// Clears r for the next record, keeping the capacity of its strings.
inline void record_clear(Record& r) {
  r.file = r.encoding = r.name = r.type = r.text = r.special = {};
  r.raw.clear();
  r.tail.clear();
  r.has_name = r.has_type = r.has_width = r.has_decimals = r.has_value = false;
  r.has_julian = r.cut = r.has_header = r.has_raw = r.has_tail = false;
  r.kind = ValueKind::kNull;
}

// Hex text (lower or upper case digits) to bytes. Returns "" or the problem.
std::string hex_to_bytes(const char* s, std::size_t n, std::string& out);

// Parses the whole of s as a double written as JSON writes numbers, exactly
// (the nearest double, as std::from_chars reads it). False when s is not one.
// A number too small for a double is its nearest one (0 or a subnormal).
bool parse_number(const char* s, std::size_t n, double& out);

// Why s[0, n), which parse_number refused, is no number: "WHAT is not a
// number", or "WHAT TEXT is out of the range of a double".
std::string number_problem(const char* s, std::size_t n, const std::string& what);

}  // namespace kalvo

#endif  // KALVO_IMPORT_RECORD_H_
