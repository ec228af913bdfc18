// What the output tests look at besides a file's bytes and a folder's
// names: an endless memory file fed to the program's standard input.
#ifndef KALVO_EXPORT_TEST_FOLDER_STATE_H_
#define KALVO_EXPORT_TEST_FOLDER_STATE_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "folder_files.h"
#include "memfile_builder.h"
#include "run_program.h"

namespace kalvo {

// An endless memory file on a pipe, for the child's standard input: a
// thread writes numeric variables into it for as long as the child reads.
// With sig set, the child gets that signal once 4 MiB have gone in, by
// when it is well into its export.
class EndlessInput {
 public:
  static constexpr long kSignalAfter = 4L << 20;

  explicit EndlessInput(int sig = 0) : sig_(sig) {
    signal(SIGPIPE, SIG_IGN);  // the feed ends with EPIPE when the child goes
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << errno;
      return;
    }
    read_end_ = fds[0];
    write_end_ = fds[1];
  }
  ~EndlessInput() {
    if (read_end_ >= 0) close(read_end_);
    if (feeder_.joinable()) feeder_.join();
    if (write_end_ >= 0) close(write_end_);
  }
  EndlessInput(const EndlessInput&) = delete;
  EndlessInput& operator=(const EndlessInput&) = delete;

  // The options with this as standard input.
  RunOptions feeding(RunOptions options) {
    options.stdin_fd = read_end_;
    options.on_start = [this](int pid) {
      close(read_end_);  // the child's copy is then the only reader
      read_end_ = -1;
      feeder_ = std::thread([this, pid] { feed(pid); });
    };
    return options;
  }

  long fed() const { return fed_; }

 private:
  void feed(int pid) {
    std::string block;
    while (block.size() < 64 * 1024) testing::add_numeric(block, "N", 1.5);
    for (;;) {
      for (std::size_t done = 0; done < block.size();) {
        ssize_t n = write(write_end_, block.data() + done, block.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
      }
      fed_ += static_cast<long>(block.size());
      if (sig_ != 0 && fed_ >= kSignalAfter && !signalled_) {
        kill(pid, sig_);
        signalled_ = true;
      }
    }
  }

  int sig_;
  int read_end_ = -1;
  int write_end_ = -1;
  std::thread feeder_;
  std::atomic<long> fed_{0};
  bool signalled_ = false;
};

}  // namespace kalvo

#endif  // KALVO_EXPORT_TEST_FOLDER_STATE_H_
