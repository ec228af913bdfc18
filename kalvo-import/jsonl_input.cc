#include "jsonl_input.h"

#include <cstring>

#include "json_place.h"
#include "jsonl_line.h"
#include "jsonl_pool.h"
#include "jsonl_reader.h"

namespace kalvo {

std::string jsonl_import_lines(JsonlReader& s, const char* p, const char* end) {
  std::string problem;
  while (p < end) {
    const char* nl =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    std::size_t len = static_cast<std::size_t>((nl != nullptr ? nl : end) - p);
    ++s.line;
    JsonlLine line{&s.in.name, p, len, jsonl_readable_end(s), s.line};
    switch (parse_jsonl_line(s.line_parser, line, s.r, &problem)) {
      case LineKind::kBlank:
        break;
      case LineKind::kBad:
        return problem;
      case LineKind::kRecord:
        if (std::string q = importer_record(s.im, s.r, true); !q.empty())
          return json_place(s.in.name, p, p, s.line) + json_about(s.r) + q;
        break;
    }
    p += len + (nl != nullptr ? 1 : 0);
  }
  return "";
}

namespace {

// A block with fewer bytes of whole lines than this is read on one thread.
constexpr std::size_t kPoolFrom = 256 * 1024;

// The records a worker prepared from the chunk, written in order; then the
// lines from where it stopped, one by one.
std::string import_prepared(JsonlReader& s, JsonlChunk* chunk) {
  Prepared pr;
  std::size_t first = s.line;
  while (jsonl_chunk_next(chunk, pr)) {
    if (std::string p = importer_built(s.im, pr); !p.empty()) {
      s.line = first + pr.index + 1;
      // The line again, for the variable's name.
      JsonlLine line{&s.in.name, pr.line, pr.len, jsonl_readable_end(s), s.line};
      parse_jsonl_line(s.line_parser, line, s.r, nullptr);
      return json_place(s.in.name, pr.line, pr.line, s.line) + json_about(s.r) + p;
    }
  }
  std::size_t lines = 0;
  const char* end = nullptr;
  const char* stop = jsonl_chunk_stop(chunk, lines, end);
  s.line = first + lines;
  return jsonl_import_lines(s, stop, end);
}

// The whole lines [p, end) in chunks, prepared by the pool's workers.
std::string import_chunks(JsonlReader& s, const char* p, const char* end) {
  for (;;) {
    while (p < end) {
      const char* e = jsonl_chunk_end(p, end);
      if (!jsonl_pool_queue(s.pool, p, e)) break;
      p = e;
    }
    JsonlChunk* chunk = jsonl_pool_wait(s.pool);
    if (chunk == nullptr) return "";
    std::string problem = import_prepared(s, chunk);
    jsonl_pool_release(s.pool);
    if (!problem.empty()) {
      jsonl_pool_cancel(s.pool);
      return problem;
    }
  }
}

// The whole lines [p, end) (end follows a newline).
std::string import_whole_lines(JsonlReader& s, const char* p, const char* end) {
  // The fuzzer's check is told of every record, which the workers are not.
  if (!s.pool_tried && s.im.written == nullptr && static_cast<std::size_t>(end - p) >= kPoolFrom) {
    s.pool_tried = true;
    s.pool = jsonl_pool_start(s.im.builder, jsonl_readable_end(s));
  }
  return s.pool != nullptr ? import_chunks(s, p, end) : jsonl_import_stream(s, p, end);
}

// The last newline in [begin, end), or null.
const char* last_newline(const char* begin, const char* end) {
  for (const char* p = end; p > begin; --p)
    if (p[-1] == '\n') return p - 1;
  return nullptr;
}

std::string read_blocks(JsonlReader& s) {
  InputBuffer& in = s.in;
  for (;;) {
    const char* begin = in.data + in.begin;
    const char* end = in.data + in.end;
    if (const char* nl = last_newline(begin, end); nl != nullptr) {
      if (std::string problem = import_whole_lines(s, begin, nl + 1); !problem.empty())
        return problem;
      in.begin = static_cast<std::size_t>(nl + 1 - in.data);
      continue;
    }
    if (!in.eof) {
      if (in.end - in.begin >= kInputBufferSize)
        return in.name + ":" + std::to_string(s.line + 1) + ":1: line longer than " +
               std::to_string(kInputBufferSize) + " bytes";
      input_fill(in);
      if (in.error != 0) return in.name + ": " + std::strerror(in.error);
      continue;
    }
    // The last line, without its newline.
    std::string problem = jsonl_import_lines(s, begin, end);
    in.begin = in.end;
    return problem;
  }
}

}  // namespace

std::string import_jsonl(InputBuffer& in, Importer& im) {
  simdjson::ondemand::parser line_parser, stream_parser;
  Record r;
  JsonlReader s{in, im, line_parser, stream_parser, r, 0, nullptr, false};
  std::string problem = read_blocks(s);
  jsonl_pool_stop(s.pool);
  return problem;
}

}  // namespace kalvo
