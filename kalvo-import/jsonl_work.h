// What a worker does with a chunk of jsonl: its records parsed and their
// variables built, into an arena, up to the first line it cannot take.
#ifndef KALVO_IMPORT_JSONL_WORK_H_
#define KALVO_IMPORT_JSONL_WORK_H_

#include <cstddef>

#include "line_pool.h"
#include "record.h"
#include "simdjson.h"
#include "variable_builder.h"

namespace kalvo {

struct JsonlWork {
  const Builder& builder;
  const char* readable_end;  // the bytes up to here may be read after a line
  simdjson::ondemand::parser& line_parser;
  simdjson::ondemand::parser& stream_parser;
  Record& r;
  Variable& v;
};

// Prepares the records of the whole lines [begin, end) (end follows a
// newline) into arena[used, cap), as runs (run_add). Returns where it
// stopped (end when it took every line), with the number of lines before it
// in lines: at the first bad line, one whose variable does not build, or
// one that does not fit.
const char* prepare_jsonl_lines(JsonlWork& w, const char* begin, const char* end, char* arena,
                                std::size_t cap, std::size_t& used, std::size_t& lines);

// What the pool's workers need to prepare jsonl, kept by the caller while
// they run.
struct JsonlConfig {
  const Builder* builder;
  const char* readable_end;
};

// The pool's work on jsonl: prepare_jsonl_lines, each worker with parsers
// of its own.
LineWork jsonl_line_work(const JsonlConfig& config);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSONL_WORK_H_
