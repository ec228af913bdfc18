#include "jsonl_work.h"

#include <cstring>
#include <string>

#include "jsonl_line.h"
#include "jsonl_stream.h"
#include "prepared_run.h"

namespace kalvo {
namespace {

// A chunk is read as one batch of at most this many bytes, and a line
// alone when at most kLongLine: the workers' parsers keep buffers of fixed
// sizes. A longer chunk is read line by line, up to its first long line,
// which is left with the rest to the importer's own thread.
constexpr std::size_t kBatchSize = 64 * 1024;
constexpr std::size_t kLongLine = 32 * 1024;

struct Chunk {
  JsonlWork& w;
  RunWriter runs;
  std::string file;  // the file of the record before, when there was one (any)
  bool any;
};

// Builds the variable of w.r and appends both; false when it does not
// build or fit.
bool take(Chunk& c, const char* line, std::size_t len, std::size_t index) {
  const Record& r = c.w.r;
  bool same = c.any && c.file == r.file;
  if (!same) c.file.assign(r.file);
  c.any = true;
  return build_variable(c.w.builder, r, c.w.v).empty() &&
         run_add(c.runs, {line, len, index, same}, r, c.w.v);
}

// The line parsed alone, and taken: false when it is long, bad or not taken.
bool take_alone(Chunk& c, const char* line, std::size_t len, std::size_t index) {
  if (len > kLongLine) return false;
  JsonlLine at{nullptr, line, len, c.w.readable_end, 0};
  LineKind kind = parse_jsonl_line(c.w.line_parser, at, c.w.r, nullptr);
  return kind == LineKind::kBlank || (kind == LineKind::kRecord && take(c, line, len, index));
}

Took stream_record(void* ctx, const char* line, std::size_t len, std::size_t index, Record&) {
  return take(*static_cast<Chunk*>(ctx), line, len, index) ? Took::kYes : Took::kStop;
}

Took stream_alone(void* ctx, const char* line, std::size_t len, std::size_t index) {
  return take_alone(*static_cast<Chunk*>(ctx), line, len, index) ? Took::kYes : Took::kStop;
}

}  // namespace

// Through a document stream, and from where it stops line by line.
const char* prepare_jsonl_lines(JsonlWork& w, const char* begin, const char* end, char* arena,
                                std::size_t cap, std::size_t& used, std::size_t& lines) {
  Chunk c{w, {arena, cap}, {}, false};
  c.runs.used = used;
  bool failed = false;
  const char* p = begin;
  lines = 0;
  if (static_cast<std::size_t>(end - begin) <= kBatchSize)
    p = walk_jsonl_stream(w.stream_parser, w.r, begin, end, kBatchSize,
                          {stream_record, stream_alone, &c}, lines, failed);
  while (p < end) {
    const char* nl =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!take_alone(c, p, static_cast<std::size_t>(nl - p), lines)) break;
    ++lines;
    p = nl + 1;
  }
  // A run dropped at its end: the importer takes the lines from its first.
  run_end(c.runs, &p, &lines);
  used = c.runs.used;
  return p;
}

namespace {

struct JsonlWorker {
  const JsonlConfig* config;
  simdjson::ondemand::parser line_parser, stream_parser;
  Record r;
  Variable v;
};

void* begin_worker(const void* config) {
  auto* s = new JsonlWorker;
  s->config = static_cast<const JsonlConfig*>(config);
  return s;
}
void end_worker(void* state) { delete static_cast<JsonlWorker*>(state); }

const char* prepare(void* state, const char* begin, const char* end, char* arena, std::size_t cap,
                    std::size_t& used, std::size_t& lines) {
  auto& s = *static_cast<JsonlWorker*>(state);
  JsonlWork w{*s.config->builder, s.config->readable_end, s.line_parser, s.stream_parser, s.r, s.v};
  return prepare_jsonl_lines(w, begin, end, arena, cap, used, lines);
}

}  // namespace

LineWork jsonl_line_work(const JsonlConfig& config) {
  return {begin_worker, end_worker, prepare, &config, 32 * 1024};
}

}  // namespace kalvo
