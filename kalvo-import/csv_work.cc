#include "csv_work.h"

#include <cstring>
#include <string>
#include <vector>

#include "prepared_run.h"

namespace kalvo {
namespace {

struct CsvWorker {
  const CsvConfig* config;
  std::vector<CsvField> fields;
  Record r;
  Variable v;
  std::string file;  // the file of the record before, when there was one
};

void* begin_worker(const void* config) {
  auto* s = new CsvWorker;
  s->config = static_cast<const CsvConfig*>(config);
  return s;
}

void end_worker(void* state) { delete static_cast<CsvWorker*>(state); }

// The row of the line [line, line + len) (with its newline) prepared; false
// when the line is not taken. The chunk's first line begins a row, and so
// does every line after one whose row ends with it.
bool take(CsvWorker& s, const char* line, std::size_t len, std::size_t index, bool& any,
          RunWriter& runs) {
  std::size_t n = 0, took = 0, lines = 0;
  std::string problem;
  if (read_csv_row(line, len, false, s.fields, n, &took, &lines, &problem) != CsvRow::kRow ||
      took != len)
    return false;
  if (n == 1 && s.fields[0].text.empty()) return true;  // an empty line
  record_clear(s.r);
  if (!read_csv_record(s.fields, n, *s.config->layout, s.r).empty()) return false;
  bool same = any && s.file == s.r.file;
  if (!same) s.file.assign(s.r.file);
  any = true;
  return build_variable(*s.config->builder, s.r, s.v).empty() &&
         run_add(runs, {line, len, index, same}, s.r, s.v);
}

const char* prepare(void* state, const char* begin, const char* end, char* arena, std::size_t cap,
                    std::size_t& used, std::size_t& lines) {
  auto& s = *static_cast<CsvWorker*>(state);
  bool any = false;
  RunWriter runs{arena, cap};
  runs.used = used;
  lines = 0;
  const char* p = begin;
  while (p < end) {
    const char* nl =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    std::size_t len = static_cast<std::size_t>(nl + 1 - p);
    if (!take(s, p, len, lines, any, runs)) break;
    ++lines;
    p = nl + 1;
  }
  // A run dropped at its end: the importer takes the lines from its first.
  run_end(runs, &p, &lines);
  used = runs.used;
  return p;
}

}  // namespace

LineWork csv_line_work(const CsvConfig& config) {
  // A row of csv is less than half a line of jsonl.
  return {begin_worker, end_worker, prepare, &config, 16 * 1024};
}

}  // namespace kalvo
