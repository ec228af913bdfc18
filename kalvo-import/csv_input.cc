#include "csv_input.h"

#include "csv_record.h"
#include "csv_work.h"
#include "line_pool.h"

namespace kalvo {
namespace {

// A block with fewer bytes of whole lines than this is read on one thread.
constexpr std::size_t kPoolFrom = 256 * 1024;

struct CsvReader {
  InputBuffer& in;
  Importer& im;
  std::vector<CsvField> fields;
  CsvLayout layout;
  Record r;
  std::size_t line = 1;  // the line the next row begins on
  LinePool* pool = nullptr;
  bool pool_tried = false;
  bool try_pool = true;  // whether the buffer's whole lines may go to the pool
  CsvConfig config;      // the workers', while they run
};

std::string place(const CsvReader& s, std::size_t row_line) {
  return s.in.name + ":" + std::to_string(row_line) + ": ";
}

std::string about(const Record& r) {
  return r.has_name ? "variable " + std::string(r.name) + ": " : "";
}

// The row in fields[0, n), which began on row_line, imported.
std::string take_row(CsvReader& s, std::size_t n, std::size_t row_line) {
  if (n == 1 && s.fields[0].text.empty() && !s.fields[0].quoted) return "";  // an empty line
  record_clear(s.r);
  std::string p = read_csv_record(s.fields, n, s.layout, s.r);
  if (p.empty()) p = importer_record(s.im, s.r, true);
  return p.empty() ? "" : place(s, row_line) + about(s.r) + p;
}

enum class Read : unsigned char { kRow, kMore, kFailed };

// The next row of the buffer, read and imported (the header row: read as
// the layout).
Read read_row(CsvReader& s, bool have_layout, std::string& problem) {
  InputBuffer& in = s.in;
  std::size_t used = 0, lines = 0, n = 0;
  CsvRow row = read_csv_row(in.data + in.begin, in.end - in.begin, in.eof, s.fields, n, &used,
                            &lines, &problem);
  if (row == CsvRow::kMore) return Read::kMore;
  std::size_t row_line = s.line;
  if (row == CsvRow::kBad) {
    problem = place(s, row_line) + problem;
    return Read::kFailed;
  }
  in.begin += used;
  s.line += lines;
  problem = have_layout ? take_row(s, n, row_line) : read_csv_layout(s.fields, n, s.layout);
  if (problem.empty()) return Read::kRow;
  if (!have_layout) problem = place(s, row_line) + problem;
  return Read::kFailed;
}

// The runs a worker wrote from the chunk, put in order; then the rows from
// where it stopped, read here up to the chunk's end. *past: they
// went past it (a quoted field over its last line), or need more input.
std::string import_prepared(CsvReader& s, LineChunk* chunk, bool& past) {
  Run run;
  std::size_t first = s.line;
  while (line_chunk_next(chunk, run)) {
    if (std::string p = importer_run(s.im, run); !p.empty()) {
      // Only the run's first record can fail here: the row again, for the
      // variable's name.
      std::size_t n = 0, used = 0, lines = 0;
      std::string unused;
      read_csv_row(run.line, run.len, false, s.fields, n, &used, &lines, &unused);
      record_clear(s.r);
      read_csv_record(s.fields, n, s.layout, s.r);
      return place(s, first + run.index) + about(s.r) + p;
    }
  }
  std::size_t lines = 0;
  const char* end = nullptr;
  const char* stop = line_chunk_stop(chunk, lines, end);
  s.line = first + lines;
  s.in.begin = static_cast<std::size_t>(stop - s.in.data);
  while (s.in.data + s.in.begin < end) {
    std::string problem;
    switch (read_row(s, true, problem)) {
      case Read::kRow:
        break;
      case Read::kMore:
        past = true;  // the pool is tried again once more is read
        return "";
      case Read::kFailed:
        return problem;
    }
  }
  past = s.try_pool = s.in.data + s.in.begin != end;
  return "";
}

// The whole lines [p, end) in chunks, prepared by the pool's workers.
std::string import_chunks(CsvReader& s, const char* p, const char* end) {
  for (;;) {
    p = line_pool_queue_lines(s.pool, p, end);
    LineChunk* chunk = line_pool_wait(s.pool);
    if (chunk == nullptr) return "";
    bool past = false;
    std::string problem = import_prepared(s, chunk, past);
    line_pool_release(s.pool);
    // The chunks queued after it begin where no row may.
    if (!problem.empty() || past) {
      line_pool_cancel(s.pool);
      return problem;
    }
  }
}

// The end of the buffer's whole lines when they go to the pool, started
// when first needed: only when there are enough of them; else null.
const char* pooled_end(CsvReader& s) {
  const char* begin = s.in.data + s.in.begin;
  const char* nl = last_newline(begin, s.in.data + s.in.end);
  if (nl == nullptr || static_cast<std::size_t>(nl + 1 - begin) < kPoolFrom) return nullptr;
  // The fuzzer's check is told of every record, which the workers are not.
  if (!s.pool_tried && s.im.written == nullptr) {
    s.pool_tried = true;
    s.config = {&s.im.builder, &s.layout};
    s.pool = line_pool_start(csv_line_work(s.config));
  }
  return s.pool != nullptr ? nl + 1 : nullptr;
}

std::string read_rows(CsvReader& s) {
  InputBuffer& in = s.in;
  bool have_layout = false;
  for (;;) {
    if (in.begin == in.end && in.eof) break;
    // The pool is tried once the layout is known, at the start of each block
    // and after a row that went past a chunk's end.
    const char* end = nullptr;
    if (have_layout && s.try_pool) {
      s.try_pool = false;
      end = pooled_end(s);
    }
    if (end != nullptr) {
      if (std::string p = import_chunks(s, in.data + in.begin, end); !p.empty()) return p;
      continue;
    }
    std::string problem;
    switch (read_row(s, have_layout, problem)) {
      case Read::kRow:
        have_layout = true;
        break;
      case Read::kMore:
        if (in.begin == 0 && in.end >= kInputBufferSize)
          return in.name + ":" + std::to_string(s.line) + ": row longer than " +
                 std::to_string(kInputBufferSize) + " bytes";
        input_fill(in);
        if (in.error != 0) return input_failure(in);
        s.try_pool = true;
        break;
      case Read::kFailed:
        return problem;
    }
  }
  return "";  // an empty input has no layout, and gives no file at all
}

}  // namespace

std::string import_csv(InputBuffer& in, Importer& im) {
  CsvReader s{in, im, {}, {}, {}, 1, nullptr, false, true, {}};
  std::string problem = read_rows(s);
  line_pool_stop(s.pool);
  return problem;
}

}  // namespace kalvo
