// What the ways of reading jsonl's whole lines share: where the reader
// stands, and the line by line reading that gives every message its place.
#ifndef KALVO_IMPORT_JSONL_READER_H_
#define KALVO_IMPORT_JSONL_READER_H_

#include <cstddef>
#include <string>

#include "importer.h"
#include "input_buffer.h"
#include "jsonl_work.h"
#include "line_pool.h"
#include "record.h"
#include "simdjson.h"

namespace kalvo {

struct JsonlReader {
  InputBuffer& in;
  Importer& im;
  simdjson::ondemand::parser& line_parser;
  simdjson::ondemand::parser& stream_parser;
  Record& r;
  std::size_t line = 0;  // the number of the line last begun
  LinePool* pool = nullptr;
  bool pool_tried = false;
  JsonlConfig pool_config;  // the workers', while they run
};

// The bytes up to here may be read after a line of the buffer.
inline const char* jsonl_readable_end(const JsonlReader& s) {
  return s.in.data + kInputBufferSize + kInputPadding;
}

// The message for a line that does not fit in the buffer, the next one.
std::string jsonl_too_long(const JsonlReader& s);

// The lines of [p, end) one by one, each parsed alone and imported; the
// last may lack its newline. s.line counts them. "" or the problem.
std::string jsonl_import_lines(JsonlReader& s, const char* p, const char* end);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSONL_READER_H_
