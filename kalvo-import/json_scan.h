// The export's json read forward through the input's buffer: white space
// skipped, each value's extent found (strings, objects and arrays nested),
// so that one value at a time is whole in the buffer for simdjson to parse,
// and the place of every byte for messages.
#ifndef KALVO_IMPORT_JSON_SCAN_H_
#define KALVO_IMPORT_JSON_SCAN_H_

#include <cstddef>
#include <string>

#include "input.h"

namespace kalvo {

struct JsonCursor {
  InputBuffer& in;
  std::size_t line = 1, column = 1;  // of the byte at in.begin
};

// Skips white space, reading on as needed: the next byte, or -1 at the end
// of the input (or when a read failed: in.error says so).
int json_peek(JsonCursor& c);

// Takes the next n bytes, which are in the buffer.
void json_take(JsonCursor& c, std::size_t n);

// The length of the value that begins at in.begin (a string, an object, an
// array, or a bare word or number), read on until it is whole in the
// buffer. Returns "" or the problem (its place: in.begin + len).
std::string json_extent(JsonCursor& c, std::size_t& len);

// "INPUT:LINE:COLUMN: " for the byte at in.begin + offset.
std::string json_place_at(const JsonCursor& c, std::size_t offset);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSON_SCAN_H_
