#include "libkalvo_fe/write_fully.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace kalvo {
namespace {

volatile std::sig_atomic_t g_alarms = 0;

void count_alarm(int) { g_alarms = g_alarms + 1; }

// The byte at position i of the data written.
char pattern(std::size_t i) { return static_cast<char>(i * 7 + i / 4096); }

// A pipe's reader, in a child process, that starts late, so that the
// writer fills the pipe and blocks, and then reads slowly; it exits with
// status 0 when it got exactly size bytes of the pattern. (A process, not a
// thread: the alarms then land on the writer alone, and under an emulator
// they cannot break into a thread's join.)
pid_t start_reader(int fds[2], std::size_t size) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  close(fds[1]);
  usleep(20000);
  std::size_t got = 0;
  bool same = true;
  char block[4096];
  ssize_t n;
  while ((n = read(fds[0], block, sizeof block)) > 0) {
    for (ssize_t i = 0; i < n; ++i) same = same && block[i] == pattern(got + i);
    got += static_cast<std::size_t>(n);
    usleep(50);
  }
  _exit(same && got == size ? 0 : 1);
}

// Sets the handler of sig, with no flags (so no SA_RESTART), for as long
// as it lives.
class Handler {
 public:
  Handler(int sig, void (*handler)(int)) : sig_(sig) {
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    installed_ = sigaction(sig, &sa, &old_) == 0;
  }
  ~Handler() {
    if (installed_) sigaction(sig_, &old_, nullptr);
  }
  bool installed() const { return installed_; }

 private:
  int sig_;
  struct sigaction old_ = {};
  bool installed_;
};

// Alarms every half millisecond, from a handler without SA_RESTART, break
// into the writes while the pipe is full: each one returns either the
// bytes written so far (a short write) or EINTR when there were none. All
// bytes still arrive, in order.
TEST(WriteFully, CarriesOnAfterInterruptedAndShortWrites) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string data(4 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = pattern(i);
  Handler alarm(SIGALRM, count_alarm);
  ASSERT_TRUE(alarm.installed()) << errno;
  g_alarms = 0;

  pid_t reader = start_reader(fds, data.size());
  ASSERT_GT(reader, 0) << errno;
  close(fds[0]);
  itimerval every{{0, 500}, {0, 500}}, off{};
  EXPECT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0) << errno;
  int err = write_fully(fds[1], data.data(), data.size());
  setitimer(ITIMER_REAL, &off, nullptr);
  close(fds[1]);
  int status = -1;
  while (waitpid(reader, &status, 0) < 0 && errno == EINTR) {
  }

  EXPECT_EQ(err, 0);
  EXPECT_GT(g_alarms, 0) << "no write was interrupted";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader got other bytes";
}

// A failure is given back as its errno value: a pipe without a reader, and
// a closed descriptor.
TEST(WriteFully, GivesTheFailuresErrno) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  {
    Handler ignore(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(ignore.installed()) << errno;
    EXPECT_EQ(write_fully(fds[1], "x", 1), EPIPE);
  }
  close(fds[1]);
  EXPECT_EQ(write_fully(fds[1], "x", 1), EBADF);
}

}  // namespace
}  // namespace kalvo
