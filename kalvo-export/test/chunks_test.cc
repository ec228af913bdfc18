// A file exported in chunks by worker threads gives the bytes, the stops
// and the state that the walk of one thread gives, whatever the machine's
// processors: every format, odd letters, a value cut at the end, a tail,
// long texts, SQL statements across chunks and files, a failed read and a
// failed output.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "export_chunks.h"
#include "export_walk.h"
#include "libkalvo_fe/code_page.h"
#include "memfile_builder.h"
#include "writer.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

// The file's bytes, handed out at most step bytes per read; after fail_at
// bytes (if not 0) every read fails.
struct Source {
  const std::string* data;
  std::size_t step;
  std::size_t fail_at = 0;
  std::size_t pos = 0;
  std::size_t reads_after_failure = 0;
};

long read_source(void* ctx, void* dst, std::size_t cap) {
  auto* s = static_cast<Source*>(ctx);
  if (s->fail_at != 0 && s->pos >= s->fail_at) {
    ++s->reads_after_failure;
    return -1;
  }
  std::size_t n = s->data->size() - s->pos;
  if (n > cap) n = cap;
  if (n > s->step) n = s->step;
  if (s->fail_at != 0 && n > s->fail_at - s->pos) n = s->fail_at - s->pos;
  std::memcpy(dst, s->data->data() + s->pos, n);
  s->pos += n;
  return static_cast<long>(n);
}

// The output, failing once it has taken limit bytes (if not 0).
struct Sink {
  std::string bytes;
  std::size_t limit = 0;
};

int take(void* ctx, const char* data, std::size_t n) {
  auto* s = static_cast<Sink*>(ctx);
  if (s->limit != 0 && s->bytes.size() + n > s->limit) return ENOSPC;
  s->bytes.append(data, n);
  return 0;
}

struct Export {
  std::string out;
  std::vector<std::size_t> odd_positions;  // where each walk stopped early
  WalkState st;
  int error = 0;
  std::size_t reads_after_failure = 0;
};

struct RunOptions {
  Format format = Format::kJson;
  SqlDialect dialect = SqlDialect::kStandard;
  unsigned workers = 0;  // 0: the walk of one thread
  std::size_t fail_at = 0;
  std::size_t out_limit = 0;
};

// Exports the files one after another as one run does.
Export export_files(const std::vector<std::string>& files, const RunOptions& o) {
  CodePage page;
  EXPECT_EQ(load_code_page("CP437", page), "");
  kalvo::Options options;
  options.format = o.format;
  options.dialect = o.dialect;
  options.table = "memvars";
  Sink sink{{}, o.out_limit};
  char block[64 * 1024];
  TextOut out;
  out_init(out, take, &sink, block, sizeof block);
  Writer w;
  writer_init(w, options, page, out, "\n");
  writer_start(w);
  Export run;
  for (const std::string& file : files) {
    Source source{&file, 7000, o.fail_at};
    writer_begin_file(w, "T.MEM");
    run.st = WalkState{};
    if (o.workers == 0) {
      kalvo_reader* r = nullptr;
      EXPECT_EQ(kalvo_open_callback(read_source, &source, &r), KALVO_OK);
      while (walk_variables(r, w, run.st)) run.odd_positions.push_back(run.st.position);
      kalvo_close(r);
    } else {
      ChunkPool* pool = chunk_pool_start(w, o.workers);
      EXPECT_NE(pool, nullptr);
      while (walk_chunks(pool, w, read_source, &source, run.st))
        run.odd_positions.push_back(run.st.position);
      chunk_pool_stop(pool);
    }
    writer_end_file(w);
    run.reads_after_failure += source.reads_after_failure;
  }
  writer_finish(w);
  out_flush(out);
  run.out = sink.bytes;
  run.error = out.error;
  return run;
}

// About 2 MiB in 8,004 variables of every kind: texts of up to 60 KiB,
// some with bytes after their NUL or with none (SQL's statements end on the text bytes
// before it), odd letters (the first is the eighth variable), NaN and far
// dates; ending in a text cut short, or in a tail of 5 bytes.
std::string big_file(bool cut_end) {
  std::string f;
  // Two values that fill their 65,535 bytes, then a text of 2: SQL's
  // statement reaches its limit of text bytes with the third.
  add_character(f, "FULL1", std::string(65535, 'f'), 65535);
  add_character(f, "FULL2", std::string(65535, 'g'), 65535);
  add_character(f, "AB", "ab", 3);
  for (int i = 0; i < 8000; ++i) {
    std::string name = numbered("V", static_cast<std::size_t>(i));
    switch (i % 7) {
      case 0: {
        std::size_t n = i % 700 == 0 ? 60000 : static_cast<std::size_t>(i * 7919 % 3000);
        std::string text(n, static_cast<char>('a' + i % 26));
        if (i % 3 == 0) text += '\0' + std::string(100, '"');
        // Some fill their value and have no NUL.
        std::size_t stored = i % 5 == 1 ? text.size() : text.size() + 1;
        add_character(f, name, text, static_cast<std::uint16_t>(stored));
        break;
      }
      case 1:
        add_numeric(f, name, i % 11 == 0 ? std::nan("") : i / 3.0);
        break;
      case 2:
        add_date(f, name, i % 13 == 0 ? 1e9 : 2440000.0 + i);
        break;
      case 3:
        add_logical(f, name, static_cast<std::uint8_t>(i % 2));
        break;
      case 4:
        if (i == 4 || i == 6003) {
          add_header(f, name, 'X', 3, 1);
          break;
        }
        [[fallthrough]];
      default:
        add_numeric(f, name, -i * 1.25);
        break;
    }
  }
  if (cut_end) {
    add_header(f, "CUT", 'C', 200, 0);
    f += "only part of it";
  } else {
    f += "\x1a\x1a\x1a\x1a\x1a";
  }
  return f;
}

void expect_same(const Export& a, const Export& b, const char* what) {
  EXPECT_EQ(a.out.size(), b.out.size()) << what;
  EXPECT_TRUE(a.out == b.out) << what;
  EXPECT_EQ(a.odd_positions, b.odd_positions) << what;
  EXPECT_EQ(a.st.position, b.st.position) << what;
  EXPECT_EQ(a.st.odd_position, b.st.odd_position) << what;
  EXPECT_EQ(a.st.odd_offset, b.st.odd_offset) << what;
  EXPECT_EQ(a.st.odd_letter, b.st.odd_letter) << what;
  EXPECT_EQ(a.st.read_failed, b.st.read_failed) << what;
  EXPECT_EQ(a.error, b.error) << what;
}

TEST(Chunks, EveryFormatGivesTheBytesOfOneThread) {
  const std::vector<std::string> files = {big_file(false), big_file(true)};
  const struct {
    Format format;
    SqlDialect dialect;
  } kinds[] = {{Format::kJson, SqlDialect::kStandard}, {Format::kJsonl, SqlDialect::kStandard},
               {Format::kCsv, SqlDialect::kStandard},  {Format::kSql, SqlDialect::kStandard},
               {Format::kSql, SqlDialect::kMysql},     {Format::kSql, SqlDialect::kPostgresql}};
  for (const auto& k : kinds) {
    RunOptions o;
    o.format = k.format;
    o.dialect = k.dialect;
    Export one = export_files(files, o);
    ASSERT_EQ(one.odd_positions.size(), 2u);  // one per file
    EXPECT_EQ(one.st.position, 8004u);
    for (unsigned workers : {1u, 3u}) {
      o.workers = workers;
      expect_same(one, export_files(files, o), "two files");
    }
  }
}

TEST(Chunks, AFailedReadEndsTheFileWhereOneThreadEndsIt) {
  const std::vector<std::string> files = {big_file(false)};
  for (std::size_t fail_at : {std::size_t{1}, std::size_t{200000}, std::size_t{1500017}}) {
    RunOptions o;
    o.format = Format::kSql;
    o.fail_at = fail_at;
    Export one = export_files(files, o);
    EXPECT_TRUE(one.st.read_failed);
    o.workers = 2;
    expect_same(one, export_files(files, o), "failed read");
  }
}

TEST(Chunks, AFailedOutputStopsTheReading) {
  const std::vector<std::string> files = {big_file(false)};
  RunOptions o;
  o.format = Format::kCsv;
  o.out_limit = 300000;
  o.fail_at = 1700000;  // reads after this one fail, and are counted
  o.workers = 3;
  Export run = export_files(files, o);
  EXPECT_EQ(run.error, ENOSPC);
  EXPECT_FALSE(run.st.read_failed);
  // The reading stopped long before the file's end.
  EXPECT_EQ(run.reads_after_failure, 0u);
  EXPECT_LT(run.st.position, 4000u);
}

}  // namespace
}  // namespace kalvo
