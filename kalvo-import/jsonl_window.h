// The export's jsonl read a window of whole lines at a time: simdjson's
// stage 1 indexes the window's lines at once (a document stream), and each
// document is the record of its own line. A line the stream cannot vouch
// for (a syntax error, or a document not alone on its line) is parsed alone
// instead, with the rest of its window, so that every message and place is
// the one of that line by itself.
#ifndef KALVO_IMPORT_JSONL_WINDOW_H_
#define KALVO_IMPORT_JSONL_WINDOW_H_

#include <cstddef>
#include <string>

#include "importer.h"
#include "record.h"
#include "simdjson.h"

namespace kalvo {

// At most this many bytes of whole lines go through one stage 1: the
// stream's parser holds about six times as much.
inline constexpr std::size_t kJsonlWindow = 64 * 1024;

struct JsonlReader {
  JsonlReader();
  const std::string* input = nullptr;        // its name, for messages
  const char* readable_end = nullptr;        // the bytes up to here (padding too) may be read
  simdjson::ondemand::parser line_parser;    // a line alone
  simdjson::ondemand::parser window_parser;  // a window's lines
  Record r;
  std::string problem;   // a window's line that a stream cannot vouch for: why
  std::size_t line = 0;  // the number of lines read
};

// Reads and imports the line of len bytes at start (without its newline).
// Returns "" or the problem with its place.
std::string import_jsonl_line(JsonlReader& rd, const char* start, std::size_t len, Importer& im);

// Reads and imports the lines of the window of len bytes at start, which
// ends with a newline. Returns "" or the problem with its place.
std::string import_jsonl_window(JsonlReader& rd, const char* start, std::size_t len, Importer& im);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSONL_WINDOW_H_
