// kalvo_create: nothing appears at the path until the commit, and a failed
// write, an abort or a killed writer leave it as it was, with no temporary
// file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api_test_util.h"
#include "kalvo.h"
#include "memfile_builder.h"
#include "temp_dir.h"

namespace {

// Runs writers against real files in a temporary folder and judges them from outside: slurp gives
// the bytes at a path and entries the names in a folder, so both a changed file and a stray
// temporary one show up. The tests end a writer by commit, by abort, by a full disk or by SIGKILL.
// Two of them fork, because a FIFO needs a process at each end and a killed writer must not take
// the test down with it.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting makes the list comparable with a fixed one.
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kOld = "old contents";

TEST(ApiCreate, NothingAppearsUntilTheCommit) {
  kalvo::TempDir dir;
  std::string path = dir.str() + "/OUT.MEM";
  dir.put("OUT.MEM", kOld);
  // A mode that a new file would not get under the common umask 022 (0666 becomes 0644), so the
  // check at the end can tell a kept mode from a default one.
  chmod(path.c_str(), 0640);
  kalvo_writer* w;
  ASSERT_EQ(kalvo_create(path.c_str(), &w), KALVO_OK);
  ASSERT_EQ(kalvo_put_logical(w, "L", 1), KALVO_OK);
  ASSERT_EQ(kalvo_put_tail(w, "\x1a", 1), KALVO_OK);
  EXPECT_EQ(slurp(path), kOld);
  // Checked while the writer is still open: a named temporary file would be listed here.
  EXPECT_EQ(entries(dir.str()), std::vector<std::string>{"OUT.MEM"});
  ASSERT_EQ(kalvo_commit(w), KALVO_OK);
  kalvo_test::ReadAll all = kalvo_test::read_bytes(slurp(path));
  ASSERT_EQ(all.vars.size(), 1u);
  EXPECT_EQ(all.vars[0].name, "L");
  EXPECT_EQ(entries(dir.str()), std::vector<std::string>{"OUT.MEM"});
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the mode is kept
}

TEST(ApiCreate, AbortLeavesThePathAsItWas) {
  kalvo::TempDir dir;
  std::string path = dir.str() + "/OUT.MEM";
  dir.put("OUT.MEM", kOld);
  kalvo_writer* w;
  ASSERT_EQ(kalvo_create(path.c_str(), &w), KALVO_OK);
  std::string big(65534, 'x');
  for (int i = 0; i < 4; ++i) ASSERT_EQ(kalvo_put_text(w, "T", big.data(), big.size()), KALVO_OK);
  kalvo_abort(w);
  EXPECT_EQ(slurp(path), kOld);
  EXPECT_EQ(entries(dir.str()), std::vector<std::string>{"OUT.MEM"});
  // And a new name does not appear at all.
  ASSERT_EQ(kalvo_create((dir.str() + "/NEW.MEM").c_str(), &w), KALVO_OK);
  kalvo_abort(w);
  EXPECT_EQ(entries(dir.str()), std::vector<std::string>{"OUT.MEM"});
}

TEST(ApiCreate, SymlinkTargetIsReplacedFifoWrittenThrough) {
  kalvo::TempDir dir;
  dir.put("REAL.MEM", kOld);
  std::string link = dir.str() + "/LINK.MEM";
  // The link text is relative, so it resolves against the link's own folder, not the working
  // directory.
  ASSERT_EQ(symlink("REAL.MEM", link.c_str()), 0);
  kalvo_writer* w;
  ASSERT_EQ(kalvo_create(link.c_str(), &w), KALVO_OK);
  ASSERT_EQ(kalvo_put_tail(w, "\x1a", 1), KALVO_OK);
  ASSERT_EQ(kalvo_commit(w), KALVO_OK);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(slurp(dir.str() + "/REAL.MEM"), "\x1a");

  std::string fifo = dir.str() + "/FIFO";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader opens it, so the writer runs in a child while
  // the parent reads.
  pid_t pid = fork();
  if (pid == 0) {
    kalvo_writer* c;
    if (kalvo_create(fifo.c_str(), &c) != KALVO_OK) _exit(2);
    if (kalvo_put_logical(c, "L", 0) != KALVO_OK) _exit(3);
    // _exit runs no destructors or exit handlers, which leaves the folder and the test framework
    // to the parent. Each failing step has its own status.
    _exit(kalvo_commit(c) == KALVO_OK ? 0 : 4);
  }
  // Reads until the child closes its end. Waiting for the child first would deadlock, as its open
  // waits for this reader.
  std::string got = slurp(fifo);
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // A 32-byte header and the single byte of the logical; no tail was put.
  EXPECT_EQ(got.size(), 33u);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(ApiCreate, UnwritablePlaceIsAnOpenFailure) {
  kalvo::TempDir dir;
  // A non-null start value, never dereferenced, so that the nullptr check below proves the failed
  // call cleared it.
  kalvo_writer* w = reinterpret_cast<kalvo_writer*>(&dir);
  EXPECT_EQ(kalvo_create((dir.str() + "/NO/SUCH/DIR.MEM").c_str(), &w), KALVO_ERR_OPEN);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(kalvo_create(nullptr, &w), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_create("x", nullptr), KALVO_ERR_ARGUMENT);
}

// A small tmpfs mounted on a folder of the test's own: the disk fills up.
TEST(ApiCreate, FullDiskFailsAndLeavesThePathAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  kalvo::TempDir dir;
  std::string mnt = dir.str() + "/small";
  dir.mkdir("small");
  if (mount("kalvo-test", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  std::string path = mnt + "/OUT.MEM";
  kalvo::testing::write_file(path, kOld);
  kalvo_writer* w;
  int status = kalvo_create(path.c_str(), &w);
  std::string big(65534, 'x');
  // Eight blocks of 65534 bytes come to 524272, far over the 65536 the tmpfs holds. The loop stops
  // at the first failure, and a writer that failed before the commit is ended by abort.
  for (int i = 0; status == KALVO_OK && i < 8; ++i)
    status = kalvo_put_text(w, "T", big.data(), big.size());
  if (status == KALVO_OK)
    status = kalvo_commit(w);
  else
    kalvo_abort(w);
  EXPECT_EQ(status, KALVO_ERR_WRITE);
  EXPECT_EQ(slurp(path), kOld);
  EXPECT_EQ(entries(mnt), std::vector<std::string>{"OUT.MEM"});
  // The checks since the mount are EXPECTs, not ASSERTs, so a failed one still reaches this
  // unmount before dir is destroyed.
  EXPECT_EQ(umount(mnt.c_str()), 0);
}

// The writing process is killed midway, between two blocks.
TEST(ApiCreate, KilledWriterLeavesThePathAsItWas) {
  kalvo::TempDir dir;
  std::string path = dir.str() + "/OUT.MEM";
  dir.put("OUT.MEM", kOld);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    kalvo_writer* w;
    if (kalvo_create(path.c_str(), &w) != KALVO_OK) _exit(2);
    std::string big(65534, 'x');
    for (int i = 0; i < 4; ++i) kalvo_put_text(w, "T", big.data(), big.size());
    // Tells the parent that the four puts are over and the commit has not begun.
    if (write(ready[1], "r", 1) != 1) _exit(3);
    pause();
    _exit(4);
  }
  // With the parent's copy of the write end closed, a child that exits early makes the read below
  // return 0 instead of blocking forever.
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  kill(pid, SIGKILL);
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Tells a death by signal from an early _exit, which would mean the writer never got as far as
  // waiting.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(slurp(path), kOld);
  EXPECT_EQ(entries(dir.str()), std::vector<std::string>{"OUT.MEM"});  // O_TMPFILE
}

}  // namespace
