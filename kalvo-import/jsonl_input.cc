#include "jsonl_input.h"

#include <cstring>

#include "json_place.h"
#include "jsonl_line.h"
#include "jsonl_pooled.h"
#include "jsonl_reader.h"
#include "jsonl_stream.h"
#include "jsonl_work.h"
#include "line_pool.h"

namespace kalvo {

std::string jsonl_too_long(const JsonlReader& s) {
  return s.in.name + ":" + std::to_string(s.line + 1) + ":1: line longer than " +
         std::to_string(kInputBufferSize) + " bytes";
}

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
// The bytes that one stage 1 of the document stream indexes on one thread:
// a batch's index takes a few bytes per byte of input, and the next batch's
// is made on a thread of simdjson's own while this one's records are read.
constexpr std::size_t kBatchSize = 512 * 1024;

// Where the walk of a document stream stands, on one thread.
struct OnOneThread {
  JsonlReader& s;
  std::size_t first;  // the number of the line before the walk's first
  std::string problem;
};

Took take_record(void* ctx, const char* line, std::size_t, std::size_t index, Record& r) {
  auto& c = *static_cast<OnOneThread*>(ctx);
  c.s.line = c.first + index + 1;
  if (std::string p = importer_record(c.s.im, r, true); !p.empty()) {
    c.problem = json_place(c.s.in.name, line, line, c.s.line) + json_about(r) + p;
    return Took::kFailed;
  }
  return Took::kYes;
}

Took take_alone(void* ctx, const char* line, std::size_t len, std::size_t index) {
  auto& c = *static_cast<OnOneThread*>(ctx);
  c.s.line = c.first + index;
  c.problem = jsonl_import_lines(c.s, line, line + len + 1);
  return c.problem.empty() ? Took::kYes : Took::kFailed;
}

// The whole lines [p, end) through a document stream, and from where it
// stops line by line.
std::string import_stream(JsonlReader& s, const char* p, const char* end) {
  OnOneThread c{s, s.line, {}};
  std::size_t lines = 0;
  bool failed = false;
  const char* stop = walk_jsonl_stream(s.stream_parser, s.r, p, end, kBatchSize,
                                       {take_record, take_alone, &c}, lines, failed);
  if (failed) return c.problem;
  s.line = c.first + lines;
  return jsonl_import_lines(s, stop, end);
}

// Whether the pool's workers are to read the rest of the input, from the
// whole lines [p, end): started when first there are enough of them.
bool use_pool(JsonlReader& s, const char* p, const char* end) {
  // The fuzzer's check is told of every record, which the workers are not.
  if (!s.pool_tried && s.im.written == nullptr && static_cast<std::size_t>(end - p) >= kPoolFrom) {
    s.pool_tried = true;
    s.pool = line_pool_start(jsonl_line_work(s.pool_config));
  }
  return s.pool != nullptr;
}

std::string read_blocks(JsonlReader& s) {
  InputBuffer& in = s.in;
  for (;;) {
    const char* begin = in.data + in.begin;
    const char* end = in.data + in.end;
    if (const char* nl = last_newline(begin, end); nl != nullptr) {
      if (use_pool(s, begin, nl + 1)) return import_pooled(s);
      if (std::string problem = import_stream(s, begin, nl + 1); !problem.empty()) return problem;
      in.begin = static_cast<std::size_t>(nl + 1 - in.data);
      continue;
    }
    if (!in.eof) {
      if (in.end - in.begin >= kInputBufferSize) return jsonl_too_long(s);
      input_fill(in);
      if (in.error != 0) return input_failure(in);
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
#ifdef SIMDJSON_THREADS_ENABLED
  // The stream indexes its next batch on a thread of its own only where
  // the pool's workers are not used, on one processor: there a thread
  // only costs.
  stream_parser.threaded = false;
#endif
  Record r;
  JsonlReader s{in, im, line_parser, stream_parser, r, 0, nullptr, false, {}};
  s.pool_config = {&im.builder, jsonl_readable_end(s)};
  std::string problem = read_blocks(s);
  line_pool_stop(s.pool);
  return problem;
}

}  // namespace kalvo
