#include "libkalvo_fe/write_fully.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace kalvo {
namespace {

volatile std::sig_atomic_t g_alarms = 0;

void count_alarm(int) { g_alarms = g_alarms + 1; }

// A pipe's reader that starts late, so that the writer fills the pipe and
// blocks, and keeps SIGALRM away from itself, so that every alarm lands on
// the blocked writer.
std::thread start_reader(int fd, std::string& got) {
  sigset_t alarm, old;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarm, &old);
  std::thread reader([fd, &got] {
    usleep(20000);
    char block[4096];
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0) {
      got.append(block, static_cast<std::size_t>(n));
      usleep(50);
    }
  });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return reader;
}

// Alarms every half millisecond, from a handler without SA_RESTART, break
// into the writes while the pipe is full: each one returns either the
// bytes written so far (a short write) or EINTR when there were none. All
// bytes still arrive, in order.
TEST(WriteFully, CarriesOnAfterInterruptedAndShortWrites) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string data(4 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 4096);
  std::string got;
  std::thread reader = start_reader(fds[0], got);

  struct sigaction sa {
  }, old_sa{};
  sa.sa_handler = count_alarm;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old_sa), 0);
  g_alarms = 0;
  itimerval every{{0, 500}, {0, 500}}, off{};
  setitimer(ITIMER_REAL, &every, nullptr);
  int err = write_fully(fds[1], data.data(), data.size());
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &old_sa, nullptr);
  close(fds[1]);
  reader.join();
  close(fds[0]);

  EXPECT_EQ(err, 0);
  EXPECT_GT(g_alarms, 0) << "no write was interrupted";
  EXPECT_TRUE(got == data) << "got " << got.size() << " of " << data.size() << " bytes";
}

// A failure is given back as its errno value: a pipe without a reader.
TEST(WriteFully, GivesTheFailuresErrno) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  struct sigaction ignore {
  }, old_sa{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &old_sa), 0);
  EXPECT_EQ(write_fully(fds[1], "x", 1), EPIPE);
  sigaction(SIGPIPE, &old_sa, nullptr);
  close(fds[1]);
  EXPECT_EQ(write_fully(fds[1], "x", 1), EBADF);
}

}  // namespace
}  // namespace kalvo
