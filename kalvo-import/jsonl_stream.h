// A walk over whole lines of jsonl through one simdjson document stream,
// which indexes them a batch at a time rather than line by line. Each
// document is handed on only when it is the one object of its line; the
// walk stops at the first that is not (an error, two documents on a line,
// one over several lines), for the caller to read from there line by line,
// so that records and messages are the ones a line parsed alone gives.
#ifndef KALVO_IMPORT_JSONL_STREAM_H_
#define KALVO_IMPORT_JSONL_STREAM_H_

#include <cstddef>

#include "record.h"
#include "simdjson.h"

namespace kalvo {

enum class Took : unsigned char { kYes, kStop, kFailed };

struct LineTaker {
  // The record r that the stream read from the line [line, line + len)
  // (without its newline), the index-th line of the walk (0 for the first).
  Took (*record)(void* ctx, const char* line, std::size_t len, std::size_t index, Record& r);
  // A line whose end the stream does not show (the last of a batch): to be
  // parsed alone.
  Took (*alone)(void* ctx, const char* line, std::size_t len, std::size_t index);
  void* ctx;
};

// Walks the whole lines [p, end) (end follows a newline) in batches of
// batch_size bytes. Returns where it stopped, with the number of lines
// before it in lines: end, or the first line not taken, or the one a taker
// failed on (failed set).
const char* walk_jsonl_stream(simdjson::ondemand::parser& parser, Record& r, const char* p,
                              const char* end, std::size_t batch_size, const LineTaker& t,
                              std::size_t& lines, bool& failed);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSONL_STREAM_H_
