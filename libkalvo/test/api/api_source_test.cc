// The sources of readers through the public API: callbacks, files, FIFOs,
// their failures, and the argument checks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "api_test_util.h"
#include "kalvo.h"
#include "memfile_builder.h"
#include "temp_dir.h"

namespace {

using kalvo_test::read_bytes;

// A callback source that hands out chunk bytes at a time, then fails after
// fail_after bytes when that is set.
struct Source {
  std::string data;
  std::size_t chunk = 7;
  std::size_t pos = 0;
  long fail_after = -1;
  int calls_after_end = 0;
  bool ended = false;
};

long source_read(void* ctx, void* buf, std::size_t size) {
  auto* s = static_cast<Source*>(ctx);
  if (s->ended) ++s->calls_after_end;
  if (s->fail_after >= 0 && s->pos >= static_cast<std::size_t>(s->fail_after)) {
    s->ended = true;
    return -1;
  }
  std::size_t n = s->data.size() - s->pos;
  if (n > size) n = size;
  if (n > s->chunk) n = s->chunk;
  std::memcpy(buf, s->data.data() + s->pos, n);
  s->pos += n;
  if (n == 0) s->ended = true;
  return static_cast<long>(n);
}

// Chunks of 7 bytes gather every header; of 40 and 100 some headers lie
// whole in the block while their values cross its edge.
TEST(ApiRead, CallbackInSmallChunksReadsTheSame) {
  std::string data = kalvo::testing::example_alltypes();
  kalvo_test::ReadAll ref = read_bytes(data);
  for (std::size_t chunk : {7, 40, 100}) {
    Source s;
    s.data = data;
    s.chunk = chunk;
    kalvo_reader* r;
    ASSERT_EQ(kalvo_open_callback(source_read, &s, &r), KALVO_OK);
    kalvo_test::ReadAll all = kalvo_test::read_reader(r);
    ASSERT_EQ(all.status, KALVO_END);
    ASSERT_EQ(all.vars.size(), ref.vars.size());
    for (std::size_t i = 0; i < ref.vars.size(); ++i) {
      EXPECT_EQ(all.vars[i].header, ref.vars[i].header) << chunk << " " << i;
      EXPECT_EQ(all.vars[i].name, ref.vars[i].name) << chunk << " " << i;
      EXPECT_EQ(all.vars[i].value, ref.vars[i].value) << chunk << " " << i;
    }
    EXPECT_EQ(all.tail, ref.tail);
    EXPECT_EQ(s.calls_after_end, 0);
  }
}

// A name and a text are followed by a NUL wherever their bytes lie: in the
// block (the text's own NUL, or none in the value), gathered across block
// edges, or cut by the end. No tail shows before the end.
TEST(ApiRead, NameAndTextEndInANulInBlockOrGathered) {
  std::string f;
  using kalvo::testing::add_character;
  add_character(f, "ELEVENCHARS", std::string("ab\0cd", 5), 6);  // a NUL inside
  add_character(f, "FULL", "xyz", 3);                            // no NUL: the value is the text
  add_character(f, "CUT", "0123456789", 11);
  f.resize(f.size() - 4);
  for (std::size_t chunk : {SIZE_MAX, std::size_t{7}, std::size_t{1}}) {
    Source s;
    s.data = f;
    s.chunk = chunk;
    kalvo_reader* r;
    ASSERT_EQ(kalvo_open_callback(source_read, &s, &r), KALVO_OK);
    const kalvo_var* v;
    std::vector<std::string> texts;
    while (kalvo_next(r, &v) == KALVO_OK) {
      std::size_t n = 99;
      kalvo_tail(r, &n);
      EXPECT_EQ(n, 0u);
      const char* name = kalvo_var_name(v, &n);
      EXPECT_EQ(name[n], '\0') << chunk;
      const char* text = kalvo_var_text(v, &n);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text[n], '\0') << chunk;
      texts.emplace_back(text, n);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"ab", "xyz", "0123456"})) << chunk;
    kalvo_close(r);
  }
}

TEST(ApiRead, FailingSourceIsAReadErrorNotAnEnd) {
  std::string whole = kalvo::testing::example_sample();
  // Failing inside a header, inside a value, and where the tail would be.
  for (long at : {0L, 10L, 40L, static_cast<long>(whole.size() - 1)}) {
    Source s;
    s.data = whole;
    s.chunk = 1;
    s.fail_after = at;
    kalvo_reader* r;
    ASSERT_EQ(kalvo_open_callback(source_read, &s, &r), KALVO_OK);
    const kalvo_var* v;
    int status;
    while ((status = kalvo_next(r, &v)) == KALVO_OK) {
    }
    EXPECT_EQ(status, KALVO_ERR_READ) << at;
    EXPECT_EQ(kalvo_next(r, &v), KALVO_ERR_READ);  // and again
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(s.calls_after_end, 0);
    kalvo_close(r);
  }
}

TEST(ApiRead, EndIsRepeated) {
  kalvo_reader* r;
  ASSERT_EQ(kalvo_open_memory("", 0, &r), KALVO_OK);
  const kalvo_var* v = reinterpret_cast<const kalvo_var*>(r);
  EXPECT_EQ(kalvo_next(r, &v), KALVO_END);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(kalvo_next(r, &v), KALVO_END);
  kalvo_close(r);
}

TEST(ApiRead, FileIsReadAsGiven) {
  kalvo::TempDir dir;
  std::string whole = kalvo::testing::example_sample();
  dir.put("SAMPLE.MEM", whole);
  kalvo_reader* r;
  ASSERT_EQ(kalvo_open((dir.str() + "/SAMPLE.MEM").c_str(), &r), KALVO_OK);
  EXPECT_EQ(kalvo_os_error(r), 0);
  kalvo_test::ReadAll all = kalvo_test::read_reader(r);
  EXPECT_EQ(all.vars.size(), 4u);
  EXPECT_EQ(all.tail, "\x1a");
  // No name forming: neither another case nor a default extension.
  EXPECT_EQ(kalvo_open((dir.str() + "/sample.mem").c_str(), &r), KALVO_ERR_OPEN);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(kalvo_open((dir.str() + "/SAMPLE").c_str(), &r), KALVO_ERR_OPEN);
}

TEST(ApiRead, DirectoryIsAnOpenFailure) {
  kalvo::TempDir dir;
  kalvo_reader* r = reinterpret_cast<kalvo_reader*>(&dir);
  EXPECT_EQ(kalvo_open(dir.str().c_str(), &r), KALVO_ERR_OPEN);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(r, nullptr);
}

TEST(ApiRead, FifoIsReadThrough) {
  kalvo::TempDir dir;
  std::string fifo = dir.str() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string whole = kalvo::testing::example_sample();
  pid_t pid = fork();
  if (pid == 0) {
    kalvo::testing::write_file(fifo, whole);
    _exit(0);
  }
  kalvo_reader* r;
  ASSERT_EQ(kalvo_open(fifo.c_str(), &r), KALVO_OK);
  kalvo_test::ReadAll all = kalvo_test::read_reader(r);
  EXPECT_EQ(all.vars.size(), 4u);
  int status;
  waitpid(pid, &status, 0);
}

TEST(ApiRead, ArgumentChecks) {
  kalvo_reader* r = nullptr;
  const kalvo_var* v = nullptr;
  EXPECT_EQ(kalvo_open(nullptr, &r), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_open("x", nullptr), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_open_memory(nullptr, 1, &r), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_open_memory("x", 1, nullptr), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_open_callback(nullptr, nullptr, &r), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_open_callback(source_read, nullptr, nullptr), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_next(nullptr, &v), KALVO_ERR_ARGUMENT);
  ASSERT_EQ(kalvo_open_memory(nullptr, 0, &r), KALVO_OK);  // no bytes, no pointer needed
  EXPECT_EQ(kalvo_next(r, nullptr), KALVO_ERR_ARGUMENT);
  kalvo_close(r);
  kalvo_close(nullptr);
  std::size_t n = 99;
  EXPECT_EQ(kalvo_tail(nullptr, &n), nullptr);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(kalvo_os_error(nullptr), 0);
  EXPECT_EQ(kalvo_var_name(nullptr, &n), nullptr);
  EXPECT_EQ(kalvo_var_text(nullptr, &n), nullptr);
  EXPECT_EQ(kalvo_var_header(nullptr), nullptr);
  EXPECT_EQ(kalvo_var_value(nullptr, &n), nullptr);
  EXPECT_TRUE(std::isnan(kalvo_var_number(nullptr)));
}

TEST(ApiRead, VersionAndStatusTexts) {
  EXPECT_STREQ(kalvo_version(), KALVO_VERSION_STRING);
  EXPECT_EQ(kalvo_version_number(), static_cast<unsigned>(KALVO_VERSION_NUMBER));
  EXPECT_EQ(KALVO_VERSION_NUMBER, 10200);
  EXPECT_STREQ(KALVO_VERSION_STRING, "1.2.0");
  const int statuses[] = {KALVO_OK,        KALVO_END,       KALVO_ERR_OPEN,     KALVO_ERR_READ,
                          KALVO_ERR_WRITE, KALVO_ERR_NOMEM, KALVO_ERR_ARGUMENT, KALVO_ERR_NAME,
                          KALVO_ERR_VALUE, KALVO_ERR_STATE};
  std::set<std::string> texts;
  for (int s : statuses) texts.insert(kalvo_strerror(s));
  EXPECT_EQ(texts.size(), std::size(statuses));  // each its own
  const std::string unknown = kalvo_strerror(12345);
  EXPECT_EQ(unknown, "unknown status");
  EXPECT_EQ(texts.count(unknown), 0u);
  EXPECT_EQ(kalvo_strerror(KALVO_ERR_STATE - 1), unknown);
}

}  // namespace
