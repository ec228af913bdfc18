// The library's files as the system sees them: descriptors that programs
// started do not inherit and that stay off the standard streams, reads
// carried on after a signal, and failed system calls reported with their
// errno values (made to fail in a child process by a seccomp filter).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "api_test_util.h"
#include "folder_files.h"
#include "kalvo.h"
#include "memfile_builder.h"
#include "temp_dir.h"

namespace {

constexpr int kSkip = 77;  // a child's status: the filter cannot be set here

// Runs body in a child process; its status (0 to 255), or -1 when it did
// not exit.
template <typename Body>
int in_child(Body body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Makes every later call of the given system calls fail with err in this
// process. False where seccomp is not to be had (under an emulator, say).
bool fail_syscalls(std::initializer_list<long> calls, int err) {
  std::vector<sock_filter> code;
  code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  for (long nr : calls) {
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(nr), 0, 1));
    code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<__u32>(err)));
  }
  code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog prog{static_cast<unsigned short>(code.size()), code.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

// The calls through which the C library may implement fstat.
const std::initializer_list<long> kFstatCalls = {
#ifdef __NR_fstat
    __NR_fstat,
#endif
#ifdef __NR_fstat64
    __NR_fstat64,
#endif
#ifdef __NR_newfstatat
    __NR_newfstatat,
#endif
#ifdef __NR_fstatat64
    __NR_fstatat64,
#endif
#ifdef __NR_statx
    __NR_statx,
#endif
};

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(ApiSystem, FailedFstatInOpenReportsItsOwnError) {
  kalvo::TempDir dir;
  std::string path = dir.str() + "/A.MEM";
  dir.put("A.MEM", kalvo::testing::example_sample());
  int status = in_child([&] {
    int lowest = open("/dev/null", O_RDONLY);
    close(lowest);
    if (!fail_syscalls(kFstatCalls, EOVERFLOW)) return kSkip;
    kalvo_reader* r = nullptr;
    if (kalvo_open(path.c_str(), &r) != KALVO_ERR_OPEN) return 1;
    if (errno != EOVERFLOW) return errno == EISDIR ? 2 : 3;
    if (r != nullptr || is_open(lowest)) return 4;  // nothing kept open
    return 0;
  });
  if (status == kSkip) GTEST_SKIP() << "no seccomp filter here";
  EXPECT_EQ(status, 0) << "1: not an open failure, 2: said EISDIR, 3: another errno, 4: kept";
}

TEST(ApiSystem, FailedReadIsReportedWithItsErrno) {
  kalvo::TempDir dir;
  std::string path = dir.str() + "/A.MEM";
  dir.put("A.MEM", kalvo::testing::example_sample());
  int status = in_child([&] {
    kalvo_reader* r = nullptr;
    if (kalvo_open(path.c_str(), &r) != KALVO_OK) return 1;
    if (!fail_syscalls({__NR_read}, EIO)) return kSkip;
    const kalvo_var* v = nullptr;
    if (kalvo_next(r, &v) != KALVO_ERR_READ || kalvo_next(r, &v) != KALVO_ERR_READ) return 2;
    return kalvo_os_error(r) == EIO ? 0 : 3;
  });
  if (status == kSkip) GTEST_SKIP() << "no seccomp filter here";
  EXPECT_EQ(status, 0) << "1: open failed, 2: no read failure, 3: another errno";
}

// A write that fails fails every later put and the commit, with its errno;
// a flush that fails fails the commit. Either way the path keeps its bytes
// and nothing is left beside it.
TEST(ApiSystem, FailedWriteOrFlushLeavesThePathAsItWas) {
  struct Case {
    const char* what;
    std::initializer_list<long> calls;
    bool writes_fail;  // else only the flush at the commit
  } cases[] = {{"write", {__NR_write}, true}, {"fsync", {__NR_fsync, __NR_fdatasync}, false}};
  for (const Case& c : cases) {
    kalvo::TempDir dir;
    std::string path = dir.str() + "/OUT.MEM";
    dir.put("OUT.MEM", "old");
    int status = in_child([&] {
      kalvo_writer* w = nullptr;
      if (kalvo_create(path.c_str(), &w) != KALVO_OK) return 1;
      if (!fail_syscalls(c.calls, EIO)) return kSkip;
      std::string big(65534, 'x');
      int put = KALVO_OK;
      for (int i = 0; i < 4 && put == KALVO_OK; ++i)
        put = kalvo_put_text(w, "T", big.data(), big.size());
      if (put != (c.writes_fail ? KALVO_ERR_WRITE : KALVO_OK)) return 2;
      if (c.writes_fail &&
          (kalvo_writer_os_error(w) != EIO || kalvo_put_logical(w, "L", 1) != KALVO_ERR_WRITE))
        return 3;
      if (kalvo_commit(w) != KALVO_ERR_WRITE) return 4;
      return errno == EIO ? 0 : 5;
    });
    if (status == kSkip) GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_TRUE(kalvo::file_bytes(path) == "old") << c.what << ": the path was changed";
    EXPECT_EQ(kalvo::folder_names(dir.path), std::vector<std::string>{"OUT.MEM"}) << c.what;
  }
}

// The descriptors of 3 and above that are open now.
std::vector<int> open_descriptors() {
  std::vector<int> fds;
  for (int fd = 3; fd < 256; ++fd)
    if (is_open(fd)) fds.push_back(fd);
  return fds;
}

// A program started while a reader and a writer are open: of the
// descriptors it is given to look for, it finds only the one opened
// without close-on-exec.
TEST(ApiSystem, ProgramsStartedInheritNoDescriptor) {
  kalvo::TempDir dir;
  dir.put("A.MEM", kalvo::testing::example_sample());
  std::vector<int> before = open_descriptors();
  kalvo_reader* r = nullptr;
  kalvo_writer* w = nullptr;
  ASSERT_EQ(kalvo_open((dir.str() + "/A.MEM").c_str(), &r), KALVO_OK);
  ASSERT_EQ(kalvo_create((dir.str() + "/B.MEM").c_str(), &w), KALVO_OK);
  std::vector<int> mine = open_descriptors();
  std::erase_if(
      mine, [&](int fd) { return std::find(before.begin(), before.end(), fd) != before.end(); });
  ASSERT_EQ(mine.size(), 2u);
  int inherited = open("/dev/null", O_RDONLY);
  std::string script = "for fd in";
  for (int fd : {mine[0], mine[1], inherited}) script += " " + std::to_string(fd);
  script += "; do [ -e /proc/self/fd/$fd ] && printf '%s ' $fd; done";
  FILE* p = popen(script.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char seen[64] = {};
  std::size_t n = std::fread(seen, 1, sizeof seen - 1, p);
  pclose(p);
  close(inherited);
  EXPECT_EQ(std::string(seen, n), std::to_string(inherited) + " ");
  kalvo_close(r);
  kalvo_abort(w);
}

// With 0, 1 and 2 closed, none of the library's files takes one of them:
// what the process prints to standard error goes nowhere, not into the
// output, and what it reads from standard input is not the reader's.
TEST(ApiSystem, StandardStreamsClosedStayClosed) {
  kalvo::TempDir dir;
  std::string in = dir.str() + "/IN.MEM", fifo = dir.str() + "/FIFO";
  dir.put("IN.MEM", kalvo::testing::example_sample());
  dir.put("OLD.MEM", "old");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int status = in_child([&] {
    // The FIFO's reader, so that opening it for writing does not wait.
    int fifo_reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fifo_reader < 3) return 1;
    for (int fd = 0; fd < 3; ++fd) close(fd);
    auto streams_closed = [] { return !is_open(0) && !is_open(1) && !is_open(2); };
    kalvo_reader* r = nullptr;
    if (kalvo_open(in.c_str(), &r) != KALVO_OK || !streams_closed()) return 2;
    if (kalvo_test::read_reader(r).vars.size() != 4) return 3;
    for (const char* name : {"/NEW.MEM", "/OLD.MEM", "/FIFO"}) {
      kalvo_writer* w = nullptr;
      if (kalvo_create((dir.str() + name).c_str(), &w) != KALVO_OK || !streams_closed()) return 4;
      if (write(2, "junk", 4) != -1) return 5;
      if (kalvo_put_logical(w, "L", 1) != KALVO_OK || kalvo_commit(w) != KALVO_OK) return 6;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
  kalvo_test::Sink sink;
  kalvo_writer* w = nullptr;
  ASSERT_EQ(kalvo_create_callback(kalvo_test::sink_write, &sink, &w), KALVO_OK);
  ASSERT_EQ(kalvo_put_logical(w, "L", 1), KALVO_OK);
  ASSERT_EQ(kalvo_commit(w), KALVO_OK);
  const std::string& want = sink.bytes;
  EXPECT_EQ(kalvo::file_bytes(dir.path / "NEW.MEM"), want);
  EXPECT_EQ(kalvo::file_bytes(dir.path / "OLD.MEM"), want);
}

volatile std::sig_atomic_t g_interruptions = 0;
void count_interruption(int) { g_interruptions = g_interruptions + 1; }

// The writer of a FIFO stops halfway and signals the reader, whose handler
// is installed without SA_RESTART, while the read waits: the read that the
// signal interrupts is made again.
TEST(ApiSystem, ReadInterruptedBySignalIsRetried) {
  kalvo::TempDir dir;
  std::string fifo = dir.str() + "/FIFO";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string whole = kalvo::testing::example_sample();
  struct sigaction act {
  }, old{};
  act.sa_handler = count_interruption;
  sigemptyset(&act.sa_mask);
  act.sa_flags = 0;
  ASSERT_EQ(sigaction(SIGUSR1, &act, &old), 0);
  g_interruptions = 0;
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0 || write(fd, whole.data(), 40) != 40) _exit(1);
    for (int i = 0; i < 10; ++i) {
      kill(parent, SIGUSR1);
      usleep(20000);
    }
    _exit(write(fd, whole.data() + 40, whole.size() - 40) == static_cast<ssize_t>(whole.size() - 40)
              ? 0
              : 2);
  }
  kalvo_reader* r = nullptr;
  ASSERT_EQ(kalvo_open(fifo.c_str(), &r), KALVO_OK);
  kalvo_test::ReadAll all = kalvo_test::read_reader(r);
  int status = 0;
  waitpid(pid, &status, 0);
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_GT(g_interruptions, 0);
  EXPECT_EQ(all.status, KALVO_END);
  EXPECT_EQ(all.vars.size(), 4u);
  EXPECT_EQ(all.tail, "\x1a");
}

}  // namespace
