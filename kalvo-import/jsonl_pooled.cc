#include "jsonl_pooled.h"

#include <algorithm>
#include <cstring>

#include "input_ring.h"
#include "json_place.h"
#include "jsonl_line.h"

namespace kalvo {
namespace {

// What one read asks for: small enough that the workers always have chunks
// queued while it runs, large enough to keep the system calls few.
constexpr std::size_t kReadSize = 256 * 1024;

// The runs a worker wrote from the chunk, put in order; then the lines
// from where it stopped, one by one.
std::string import_prepared(JsonlReader& s, LineChunk* chunk) {
  Run run;
  std::size_t first = s.line;
  while (line_chunk_next(chunk, run)) {
    if (std::string p = importer_run(s.im, run); !p.empty()) {
      // Only the run's first record can fail here: the line again, for the
      // variable's name.
      s.line = first + run.index + 1;
      JsonlLine line{&s.in.name, run.line, run.len, jsonl_readable_end(s), s.line};
      parse_jsonl_line(s.line_parser, line, s.r, nullptr);
      return json_place(s.in.name, run.line, run.line, s.line) + json_about(s.r) + p;
    }
  }
  std::size_t lines = 0;
  const char* end = nullptr;
  const char* stop = line_chunk_stop(chunk, lines, end);
  s.line = first + lines;
  return jsonl_import_lines(s, stop, end);
}

std::string take_chunk(JsonlReader& s, LineChunk* chunk) {
  std::string problem = import_prepared(s, chunk);
  line_pool_release(s.pool);
  return problem;
}

// The whole lines of the settled bytes, queued as slots are free.
void queue_settled(JsonlReader& s) {
  InputBuffer& in = s.in;
  const char* begin = in.data + in.begin;
  if (const char* nl = last_newline(begin, in.data + ring_settled(in)); nl != nullptr)
    in.begin = static_cast<std::size_t>(line_pool_queue_lines(s.pool, begin, nl + 1) - in.data);
}

std::string walk(JsonlReader& s) {
  InputBuffer& in = s.in;
  for (;;) {
    queue_settled(s);
    if (LineChunk* c = line_pool_ready(s.pool); c != nullptr) {
      if (std::string p = take_chunk(s, c); !p.empty()) return p;
      continue;
    }
    if (in.error != 0) return input_failure(in);
    if (in.end == kInputBufferSize && in.begin == 0) return jsonl_too_long(s);
    if (!in.eof && ring_wrap(in, line_pool_oldest(s.pool))) continue;
    std::size_t top = ring_read_top(in, line_pool_oldest(s.pool));
    if (!in.eof && top > in.end) {
      input_read_some(in, std::min(top - in.end, kReadSize));
      continue;
    }
    if (LineChunk* c = line_pool_wait(s.pool); c != nullptr) {
      if (std::string p = take_chunk(s, c); !p.empty()) return p;
      continue;
    }
    if (in.eof) break;
    // Nothing is queued and nothing could be read after the bytes: they
    // move to the front, as one thread reads.
    input_fill(in);
  }
  // The last line, without its newline, once no worker reads the buffer.
  std::memset(in.data + in.end, 0, kInputPadding);
  std::string problem = jsonl_import_lines(s, in.data + in.begin, in.data + in.end);
  in.begin = in.end;
  return problem;
}

}  // namespace

std::string import_pooled(JsonlReader& s) {
  std::memset(s.in.data + kInputBufferSize, 0, kInputPadding);
  std::string problem = walk(s);
  if (!problem.empty()) line_pool_cancel(s.pool);
  return problem;
}

}  // namespace kalvo
