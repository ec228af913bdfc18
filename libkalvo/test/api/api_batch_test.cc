// kalvo_batch_*: every file of a batch appears only at its commit, byte for
// byte, with the mode it had; a failed file, a failed rename and an abort
// leave the paths as they were and no temporary file behind, as does a
// signal handler; thousands of files need only a few descriptors.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "folder_files.h"
#include "kalvo.h"
#include "small_disk.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using kalvo::file_bytes;
using kalvo::folder_names;

// A file of one text variable and a tail, made through a writer handed to
// b: one of kalvo_create, or with named of kalvo_batch_create.
int write_through(kalvo_batch* b, const std::string& path, const std::string& text,
                  bool named = false) {
  kalvo_writer* w;
  int created = named ? kalvo_batch_create(b, path.c_str(), &w) : kalvo_create(path.c_str(), &w);
  if (created != KALVO_OK) return created;
  if (int s = kalvo_put_text(w, "T", text.data(), text.size()); s != KALVO_OK) {
    kalvo_abort(w);
    return s;
  }
  if (int s = kalvo_put_tail(w, "\x1a", 1); s != KALVO_OK) {
    kalvo_abort(w);
    return s;
  }
  return kalvo_batch_commit_writer(b, w);
}

// The names in dir but the batch's temporary files, which are there from
// the hand-over to the commit.
Names paths_in(const fs::path& dir) {
  Names names = folder_names(dir);
  names.erase(
      std::remove_if(names.begin(), names.end(),
                     [](const std::string& n) { return n.rfind(".kalvo-replace-", 0) == 0; }),
      names.end());
  return names;
}

// What write_through puts in the file.
std::string file_of(const std::string& text) {
  std::string f(32, '\0');
  f[0] = 'T';
  f[11] = static_cast<char>('C' | 0x80);
  f[16] = static_cast<char>((text.size() + 1) & 0xFF);
  f[17] = static_cast<char>((text.size() + 1) >> 8);
  f.append(text);
  f.append("\0\x1a", 2);
  return f;
}

// New files, a file replaced with its mode kept, a symlink's target in
// another folder, and bytes of any kind through an output: nothing appears
// or changes until the batch's commit, then every file holds its bytes and
// no temporary file is left. With the flush and without, and with writers
// of kalvo_create and of kalvo_batch_create.
TEST(ApiBatch, ReplacesEveryFileAtTheCommit) {
  for (int run = 0; run < 4; ++run) {
    unsigned flags = run % 2 == 0 ? 0u : static_cast<unsigned>(KALVO_BATCH_NO_SYNC);
    bool named = run >= 2;
    SCOPED_TRACE(std::to_string(flags) + (named ? " kalvo_batch_create" : " kalvo_create"));
    kalvo::TempDir dir;
    dir.put("OLD.MEM", "old");
    ASSERT_EQ(chmod((dir.path / "OLD.MEM").c_str(), 0640), 0);
    dir.put("sub/LINKED.MEM", "linked");
    fs::create_symlink("sub/LINKED.MEM", dir.path / "LINK.MEM");
    kalvo_batch* b;
    ASSERT_EQ(kalvo_batch_new(flags, &b), KALVO_OK);
    ASSERT_EQ(write_through(b, dir.str() + "/NEW1.MEM", "one", named), KALVO_OK);
    ASSERT_EQ(write_through(b, dir.str() + "/OLD.MEM", "two", named), KALVO_OK);
    ASSERT_EQ(write_through(b, dir.str() + "/LINK.MEM", "three", named), KALVO_OK);
    ASSERT_EQ(write_through(b, dir.str() + "/sub/NEW2.MEM", std::string(65534, 'x'), named),
              KALVO_OK);
    kalvo_output* o;
    ASSERT_EQ(kalvo_output_create((dir.str() + "/DATA.JSON").c_str(), &o), KALVO_OK);
    ASSERT_EQ(kalvo_output_write(o, "[]\n", 3), KALVO_OK);
    ASSERT_EQ(kalvo_batch_commit_output(b, o), KALVO_OK);

    EXPECT_EQ(paths_in(dir.path), (Names{"LINK.MEM", "OLD.MEM", "sub"}));
    EXPECT_EQ(paths_in(dir.path / "sub"), Names{"LINKED.MEM"});
    EXPECT_EQ(file_bytes(dir.path / "OLD.MEM"), "old");
    EXPECT_EQ(file_bytes(dir.path / "sub/LINKED.MEM"), "linked");

    ASSERT_EQ(kalvo_batch_commit(b), KALVO_OK);
    EXPECT_EQ(folder_names(dir.path),
              (Names{"DATA.JSON", "LINK.MEM", "NEW1.MEM", "OLD.MEM", "sub"}));
    EXPECT_EQ(folder_names(dir.path / "sub"), (Names{"LINKED.MEM", "NEW2.MEM"}));
    EXPECT_EQ(file_bytes(dir.path / "NEW1.MEM"), file_of("one"));
    EXPECT_EQ(file_bytes(dir.path / "OLD.MEM"), file_of("two"));
    EXPECT_EQ(file_bytes(dir.path / "sub/LINKED.MEM"), file_of("three"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "LINK.MEM"));
    EXPECT_EQ(file_bytes(dir.path / "sub/NEW2.MEM"), file_of(std::string(65534, 'x')));
    EXPECT_EQ(file_bytes(dir.path / "DATA.JSON"), "[]\n");
    struct stat st;
    ASSERT_EQ(stat((dir.path / "OLD.MEM").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
}

// An abort, and a batch freed before anything was handed to it, leave
// every path as it was; a writer of kalvo_batch_create committed on its own
// stays in place.
TEST(ApiBatch, AbortLeavesEveryPathAsItWas) {
  kalvo::TempDir dir;
  dir.put("OLD.MEM", "old");
  kalvo_batch* b;
  ASSERT_EQ(kalvo_batch_new(0, &b), KALVO_OK);
  ASSERT_EQ(write_through(b, dir.str() + "/NEW.MEM", "new"), KALVO_OK);
  ASSERT_EQ(write_through(b, dir.str() + "/OLD.MEM", "new"), KALVO_OK);
  ASSERT_EQ(write_through(b, dir.str() + "/TWO.MEM", "new", true), KALVO_OK);
  kalvo_writer* alone;
  ASSERT_EQ(kalvo_batch_create(b, (dir.str() + "/ALONE.MEM").c_str(), &alone), KALVO_OK);
  ASSERT_EQ(kalvo_commit(alone), KALVO_OK);
  kalvo_batch_abort(b);
  EXPECT_EQ(folder_names(dir.path), (Names{"ALONE.MEM", "OLD.MEM"}));
  EXPECT_EQ(file_bytes(dir.path / "OLD.MEM"), "old");
  kalvo_batch_abort(nullptr);
  ASSERT_EQ(kalvo_batch_new(0, &b), KALVO_OK);
  EXPECT_EQ(kalvo_batch_commit(b), KALVO_OK);
}

// On a small tmpfs the middle file does not fit: it alone is dropped, with
// ENOSPC, and the batch puts the others in place. A path in a missing folder
// fails at its create, before the batch.
TEST(ApiBatch, FailedFileIsDroppedAloneAndTheOthersGoIn) {
  kalvo::TempDir dir;
  kalvo_test::SmallDisk disk(dir);
  if (disk.path.empty()) GTEST_SKIP() << disk.why;
  const std::string& mnt = disk.path;
  kalvo::testing::write_file(mnt + "/B.MEM", "old");
  kalvo_batch* b;
  ASSERT_EQ(kalvo_batch_new(0, &b), KALVO_OK);
  EXPECT_EQ(write_through(b, mnt + "/A.MEM", "a"), KALVO_OK);
  errno = 0;
  EXPECT_EQ(write_through(b, mnt + "/B.MEM", std::string(65534, 'b')), KALVO_ERR_WRITE);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(write_through(b, mnt + "/NO/C.MEM", "c"), KALVO_ERR_OPEN);
  EXPECT_EQ(write_through(b, mnt + "/D.MEM", "d"), KALVO_OK);
  EXPECT_EQ(folder_names(mnt).size(), 3u);  // B.MEM and the two files staged
  EXPECT_EQ(kalvo_batch_commit(b), KALVO_OK);
  EXPECT_EQ(folder_names(mnt), (Names{"A.MEM", "B.MEM", "D.MEM"}));
  EXPECT_EQ(file_bytes(mnt + "/A.MEM"), file_of("a"));
  EXPECT_EQ(file_bytes(mnt + "/B.MEM"), "old");
  EXPECT_EQ(file_bytes(mnt + "/D.MEM"), file_of("d"));
}

// A folder put at the second path before the commit: its rename fails, the
// first file is in place, the second and third paths are as they were, and
// no temporary file remains.
TEST(ApiBatch, FailedRenameKeepsTheEarlierFilesOnly) {
  kalvo::TempDir dir;
  dir.put("C.MEM", "old");
  kalvo_batch* b;
  ASSERT_EQ(kalvo_batch_new(0, &b), KALVO_OK);
  ASSERT_EQ(write_through(b, dir.str() + "/A.MEM", "a"), KALVO_OK);
  ASSERT_EQ(write_through(b, dir.str() + "/B.MEM", "b"), KALVO_OK);
  ASSERT_EQ(write_through(b, dir.str() + "/C.MEM", "c"), KALVO_OK);
  dir.put("B.MEM/inside", "x");
  errno = 0;
  EXPECT_EQ(kalvo_batch_commit(b), KALVO_ERR_WRITE);
  EXPECT_TRUE(errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST) << errno;
  EXPECT_EQ(folder_names(dir.path), (Names{"A.MEM", "B.MEM", "C.MEM"}));
  EXPECT_EQ(file_bytes(dir.path / "A.MEM"), file_of("a"));
  EXPECT_TRUE(fs::is_directory(dir.path / "B.MEM"));
  EXPECT_EQ(file_bytes(dir.path / "C.MEM"), "old");
}

// With a limit of 32 descriptors, 3000 files go through one batch: the
// batch keeps names, not open files.
TEST(ApiBatch, ThousandsOfFilesNeedFewDescriptors) {
  kalvo::TempDir dir;
  constexpr int kFiles = 3000;
  pid_t pid = fork();
  if (pid == 0) {
    struct rlimit lim = {32, 32};
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) _exit(2);
    kalvo_batch* b;
    if (kalvo_batch_new(0, &b) != KALVO_OK) _exit(3);
    for (int i = 0; i < kFiles; ++i) {
      std::string n = std::to_string(i);
      if (write_through(b, (dir.path / ("F" + n)).string(), n) != KALVO_OK) _exit(4);
    }
    _exit(kalvo_batch_commit(b) == KALVO_OK ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(folder_names(dir.path).size(), static_cast<std::size_t>(kFiles));
  for (const char* n : {"0", "1234", "2999"})
    EXPECT_EQ(file_bytes(dir.path / (std::string("F") + n)), file_of(n));
}

// A process that ends on a signal with files handed to a batch and one of
// kalvo_batch_create still being written: its handler's
// kalvo_remove_temporary_files removes every one of them.
TEST(ApiBatch, SignalHandlerRemovesTheTemporaryFiles) {
  kalvo::TempDir dir;
  dir.put("F0", "old");
  constexpr int kFiles = 150;  // more names than one chunk of the list holds
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGTERM, [](int sig) {
      kalvo_remove_temporary_files();
      signal(sig, SIG_DFL);
      raise(sig);
    });
    kalvo_batch* b;
    if (kalvo_batch_new(KALVO_BATCH_NO_SYNC, &b) != KALVO_OK) _exit(2);
    for (int i = 0; i < kFiles; ++i) {
      std::string n = std::to_string(i);
      if (write_through(b, (dir.path / ("F" + n)).string(), n) != KALVO_OK) _exit(3);
    }
    kalvo_writer* open;  // not handed over yet
    if (kalvo_batch_create(b, (dir.path / "F0").c_str(), &open) != KALVO_OK) _exit(5);
    if (kalvo_put_logical(open, "L", 1) != KALVO_OK || kalvo_put_tail(open, "\x1a", 1) != KALVO_OK)
      _exit(6);
    if (write(ready[1], "r", 1) != 1) _exit(4);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(folder_names(dir.path).size(), static_cast<std::size_t>(kFiles + 2));
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(folder_names(dir.path), Names{"F0"});
  EXPECT_EQ(file_bytes(dir.path / "F0"), "old");
}

// A FIFO is written straight through, and a callback writer is just
// committed: both hand their bytes over before the batch's commit.
TEST(ApiBatch, FifoAndCallbackAreWrittenAtOnce) {
  kalvo::TempDir dir;
  std::string fifo = dir.str() + "/FIFO";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = file_bytes(fifo); });
  kalvo_batch* b;
  ASSERT_EQ(kalvo_batch_new(0, &b), KALVO_OK);
  EXPECT_EQ(write_through(b, fifo, "f"), KALVO_OK);
  reader.join();
  EXPECT_EQ(got, file_of("f"));
  std::string sink;
  kalvo_writer* w;
  ASSERT_EQ(kalvo_create_callback(
                [](void* ctx, const void* data, size_t len) {
                  static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), len);
                  return 0;
                },
                &sink, &w),
            KALVO_OK);
  ASSERT_EQ(kalvo_put_tail(w, "\x1a", 1), KALVO_OK);
  EXPECT_EQ(kalvo_batch_commit_writer(b, w), KALVO_OK);
  EXPECT_EQ(sink, "\x1a");
  EXPECT_EQ(kalvo_batch_commit(b), KALVO_OK);
  EXPECT_EQ(folder_names(dir.path), Names{"FIFO"});
}

TEST(ApiBatch, BadArguments) {
  kalvo_batch* b = reinterpret_cast<kalvo_batch*>(&b);
  EXPECT_EQ(kalvo_batch_new(2, &b), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(kalvo_batch_new(0, nullptr), KALVO_ERR_ARGUMENT);
  ASSERT_EQ(kalvo_batch_new(0, &b), KALVO_OK);
  EXPECT_EQ(kalvo_batch_commit_writer(b, nullptr), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_batch_commit_output(b, nullptr), KALVO_ERR_ARGUMENT);
  kalvo_writer* w;
  ASSERT_EQ(kalvo_create_callback([](void*, const void*, size_t) { return 0; }, nullptr, &w),
            KALVO_OK);
  EXPECT_EQ(kalvo_batch_commit_writer(nullptr, w), KALVO_ERR_ARGUMENT);
  kalvo_writer* none = w;
  EXPECT_EQ(kalvo_batch_create(nullptr, "x", &none), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(kalvo_batch_create(b, nullptr, &none), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_batch_create(b, "x", nullptr), KALVO_ERR_ARGUMENT);
  kalvo_abort(w);  // still the caller's
  EXPECT_EQ(kalvo_batch_commit(nullptr), KALVO_ERR_ARGUMENT);
  kalvo_batch_abort(b);
}

}  // namespace
