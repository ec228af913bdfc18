// A FIFO in a test's folder, fed by a thread of its own.
#ifndef KALVO_TESTS_FIFO_WRITER_H_
#define KALVO_TESTS_FIFO_WRITER_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace kalvo {

// Makes a FIFO at path and writes bytes into it once a reader has opened
// it, then closes it: the reader sees the bytes and then the end. A reader
// that stops early makes the write fail, not the test (SIGPIPE is ignored).
//
// The write end is open before the constructor returns, so a reader never
// finds the FIFO without a writer (which it would take for the end) however
// late the thread runs. Until the first reader comes, a write fails with
// EPIPE and is tried again.
struct FifoWriter {
  std::string path;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;

  FifoWriter(std::string fifo, std::string bytes) : path(std::move(fifo)) {
    std::signal(SIGPIPE, SIG_IGN);
    mkfifo(path.c_str(), 0600);
    // Opening the write end without blocking needs a reader for a moment.
    int held = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (held >= 0) close(held);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    thread = std::thread([fd, b = std::move(bytes), s = stop] {
      if (fd < 0) return;
      for (std::size_t at = 0; at < b.size() && !*s;) {
        ssize_t n = write(fd, b.data() + at, b.size() - at);
        if (n > 0) {
          at += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EPIPE && at == 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));  // no reader yet
        } else {
          break;
        }
      }
      close(fd);
    });
  }
  // A reader that never came: the thread stops trying.
  ~FifoWriter() {
    *stop = true;
    thread.join();
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;
};

// Makes a FIFO at path whose writer comes late: after `late`, it opens the
// write end (once a reader holds the FIFO open, waiting for it), writes
// bytes and closes it. A reader that opened early must wait for it.
struct LateFifoWriter {
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;

  LateFifoWriter(const std::string& path, std::string bytes, std::chrono::milliseconds late) {
    std::signal(SIGPIPE, SIG_IGN);
    mkfifo(path.c_str(), 0600);
    thread = std::thread([path, late, b = std::move(bytes), s = stop] {
      std::this_thread::sleep_for(late);
      int fd = -1;
      // Without a reader the open fails with ENXIO: tried again.
      while (!*s && (fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (fd < 0) return;
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      for (std::size_t at = 0; at < b.size() && !*s;) {
        ssize_t n = write(fd, b.data() + at, b.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      close(fd);
    });
  }
  ~LateFifoWriter() {
    *stop = true;
    thread.join();
  }
  LateFifoWriter(const LateFifoWriter&) = delete;
  LateFifoWriter& operator=(const LateFifoWriter&) = delete;
};

}  // namespace kalvo

#endif  // KALVO_TESTS_FIFO_WRITER_H_
