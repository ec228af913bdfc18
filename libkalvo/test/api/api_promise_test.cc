// Promises of kalvo.h that the other tests leave unguarded: a callback's
// count beyond the ask, the tail after repeated ends, the typed puts'
// names and logical values, and a replaced file's mode bits and a file
// that appears at a new path before the commit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "api_test_util.h"
#include "folder_files.h"
#include "kalvo.h"
#include "memfile_builder.h"
#include "temp_dir.h"

namespace {

using kalvo_test::read_bytes;

// Fills what it is asked for and claims one byte more.
long overcounting_read(void*, void* buf, std::size_t size) {
  std::memset(buf, 0, size);
  return static_cast<long>(size) + 1;
}

TEST(ApiPromise, CallbackCountBeyondTheAskIsAReadFailure) {
  kalvo_reader* r = nullptr;
  ASSERT_EQ(kalvo_open_callback(overcounting_read, nullptr, &r), KALVO_OK);
  const kalvo_var* v = nullptr;
  EXPECT_EQ(kalvo_next(r, &v), KALVO_ERR_READ);
  EXPECT_EQ(kalvo_next(r, &v), KALVO_ERR_READ);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(kalvo_os_error(r), 0);
  kalvo_close(r);
}

// The sizes each callback is called with, and the bytes it passes.
struct Blocks {
  std::string bytes;
  std::size_t pos = 0;
  std::vector<std::size_t> sizes;
};

long block_read(void* ctx, void* buf, std::size_t size) {
  auto* b = static_cast<Blocks*>(ctx);
  b->sizes.push_back(size);
  std::size_t n = std::min(size, b->bytes.size() - b->pos);
  std::memcpy(buf, b->bytes.data() + b->pos, n);
  b->pos += n;
  return static_cast<long>(n);
}

int block_write(void* ctx, const void* data, std::size_t len) {
  auto* b = static_cast<Blocks*>(ctx);
  b->sizes.push_back(len);
  b->bytes.append(static_cast<const char*>(data), len);
  return 0;
}

// A reader asks for 64 KiB each time; a writer hands over 64 KiB at most,
// also from a run of variables (or one text) longer than that.
TEST(ApiPromise, CallbacksTakeAndGiveBlocksOf64KiB) {
  std::string run;
  for (int i = 0; i < 5; ++i)
    kalvo::testing::add_character(run, "T", std::string(65000, 'a' + i), 65001);
  Blocks in;
  in.bytes = run;
  kalvo_reader* r = nullptr;
  ASSERT_EQ(kalvo_open_callback(block_read, &in, &r), KALVO_OK);
  EXPECT_EQ(kalvo_test::read_reader(r).vars.size(), 5u);
  EXPECT_EQ(in.sizes, std::vector<std::size_t>(in.sizes.size(), 65536));

  Blocks out;
  kalvo_writer* w = nullptr;
  ASSERT_EQ(kalvo_create_callback(block_write, &out, &w), KALVO_OK);
  ASSERT_EQ(kalvo_put_variables(w, run.data(), run.size()), KALVO_OK);
  std::string text(65534, 'z');
  ASSERT_EQ(kalvo_put_text(w, "Z", text.data(), text.size()), KALVO_OK);
  ASSERT_EQ(kalvo_put_variables(w, run.data(), run.size()), KALVO_OK);
  ASSERT_EQ(kalvo_commit(w), KALVO_OK);
  for (std::size_t size : out.sizes) EXPECT_LE(size, 65536u);
  kalvo_test::ReadAll all = read_bytes(out.bytes);
  ASSERT_EQ(all.vars.size(), 11u);
  EXPECT_EQ(all.vars[5].text, text);
  EXPECT_EQ(out.bytes.substr(0, run.size()), run);
  EXPECT_TRUE(out.bytes.substr(out.bytes.size() - run.size()) == run);
}

// After the end, the tail stays what it was however often kalvo_next is
// called again: after whole variables, after none, and after a cut value
// (no tail at all).
TEST(ApiPromise, TailStaysThroughRepeatedEnds) {
  std::string vars = kalvo::testing::example_sample();
  vars.pop_back();  // its 0x1A
  std::string cut;
  kalvo::testing::add_numeric(cut, "N", 1.0);
  cut.pop_back();
  struct Case {
    std::string bytes, tail;
  } cases[] = {{vars + "\x1a\x1a\x1a", "\x1a\x1a\x1a"},
               {std::string(31, 'x'), std::string(31, 'x')},
               {cut, ""}};
  for (const Case& c : cases) {
    kalvo_reader* r = nullptr;
    ASSERT_EQ(kalvo_open_memory(c.bytes.data(), c.bytes.size(), &r), KALVO_OK);
    const kalvo_var* v = nullptr;
    while (kalvo_next(r, &v) == KALVO_OK) {
    }
    for (int again = 0; again < 3; ++again) {
      std::size_t n = 99;
      const unsigned char* tail = kalvo_tail(r, &n);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail), n), c.tail) << again;
      EXPECT_EQ(kalvo_next(r, &v), KALVO_END);
      EXPECT_EQ(v, nullptr);
    }
    kalvo_close(r);
  }
}

// Every typed put upper-cases each ASCII letter of the name and keeps
// every other byte: the neighbours of a-z and A-Z, and bytes of 0x80 and
// above (the DOS code pages' letters are not ASCII's to fold).
TEST(ApiPromise, TypedPutsUpperCaseEveryAsciiLetterOnly) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"abcdefghij", "ABCDEFGHIJ"},
      {"klmnopqrst", "KLMNOPQRST"},
      {"uvwxyzAZ09", "UVWXYZAZ09"},
      {"`{@[_~", "`{@[_~"},
      {"\xe1\xfa\x81\xa0\xff", "\xe1\xfa\x81\xa0\xff"},
  };
  kalvo_test::Sink sink;
  kalvo_writer* w = nullptr;
  ASSERT_EQ(kalvo_create_callback(kalvo_test::sink_write, &sink, &w), KALVO_OK);
  for (const auto& [given, stored] : names) {
    const char* n = given.c_str();
    ASSERT_EQ(kalvo_put_text(w, n, "t", 1), KALVO_OK);
    ASSERT_EQ(kalvo_put_number(w, n, 1.0, 5, 0), KALVO_OK);
    ASSERT_EQ(kalvo_put_date(w, n, 2451850.0), KALVO_OK);
    ASSERT_EQ(kalvo_put_logical(w, n, 1), KALVO_OK);
  }
  ASSERT_EQ(kalvo_commit(w), KALVO_OK);
  kalvo_test::ReadAll all = read_bytes(sink.bytes);
  ASSERT_EQ(all.vars.size(), names.size() * 4);
  for (std::size_t i = 0; i < all.vars.size(); ++i)
    EXPECT_EQ(all.vars[i].name, names[i / 4].second)
        << "put " << i % 4 << " of " << names[i / 4].first;
}

TEST(ApiPromise, LogicalOfAnyNonZeroValueIsTrue) {
  kalvo_test::Sink sink;
  kalvo_writer* w = nullptr;
  ASSERT_EQ(kalvo_create_callback(kalvo_test::sink_write, &sink, &w), KALVO_OK);
  const int values[] = {-1, INT_MIN, INT_MAX, 256, 0};
  for (int value : values) ASSERT_EQ(kalvo_put_logical(w, "L", value), KALVO_OK);
  ASSERT_EQ(kalvo_commit(w), KALVO_OK);
  kalvo_test::ReadAll all = read_bytes(sink.bytes);
  ASSERT_EQ(all.vars.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(all.vars[i].value, "\x01") << values[i];
  EXPECT_EQ(all.vars[4].value, std::string(1, '\0'));
}

int replace_with_logical(const std::string& path) {
  kalvo_writer* w = nullptr;
  if (int s = kalvo_create(path.c_str(), &w); s != KALVO_OK) return s;
  if (int s = kalvo_put_logical(w, "L", 1); s != KALVO_OK) {
    kalvo_abort(w);
    return s;
  }
  return kalvo_commit(w);
}

// The owner stays, so the set-id bits may stay too.
TEST(ApiPromise, ReplacedFileKeepsSetIdAndStickyBits) {
  for (mode_t mode : {04755, 02750, 01644, 07777, 06711}) {
    kalvo::TempDir dir;
    std::string path = dir.str() + "/OUT.MEM";
    dir.put("OUT.MEM", "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_EQ(replace_with_logical(path), KALVO_OK);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_NE(kalvo::file_bytes(path), "old");
  }
}

// Another process makes a file at the new path while the writer is under
// way: the commit replaces it, as it would have replaced one that was
// there from the start.
TEST(ApiPromise, FileMadeAtANewPathBeforeTheCommitIsReplaced) {
  kalvo::TempDir dir;
  std::string path = dir.str() + "/NEW.MEM";
  kalvo_writer* w = nullptr;
  ASSERT_EQ(kalvo_create(path.c_str(), &w), KALVO_OK);
  ASSERT_EQ(kalvo_put_logical(w, "L", 1), KALVO_OK);
  pid_t pid = fork();
  if (pid == 0) _exit(kalvo::testing::write_file(path, "another's") ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(kalvo::file_bytes(path), "another's");
  ASSERT_EQ(kalvo_commit(w), KALVO_OK);
  kalvo_test::ReadAll all = read_bytes(kalvo::file_bytes(path));
  ASSERT_EQ(all.vars.size(), 1u);
  EXPECT_EQ(all.vars[0].name, "L");
  EXPECT_EQ(kalvo::folder_names(dir.path), std::vector<std::string>{"NEW.MEM"});
}

// A folder cannot be replaced by a file: the create fails at once, with
// the reason, and leaves nothing in it.
TEST(ApiPromise, FolderAtThePathIsAnOpenFailure) {
  kalvo::TempDir dir;
  dir.mkdir("SUB.MEM");
  kalvo_writer* w = reinterpret_cast<kalvo_writer*>(&dir);
  errno = 0;
  EXPECT_EQ(kalvo_create((dir.str() + "/SUB.MEM").c_str(), &w), KALVO_ERR_OPEN);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(kalvo::folder_names(dir.path), std::vector<std::string>{"SUB.MEM"});
  EXPECT_TRUE(kalvo::folder_names(dir.path / "SUB.MEM").empty());
}

}  // namespace
