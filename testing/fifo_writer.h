// A FIFO in a test's folder, fed by a thread of its own.
#ifndef KALVO_TESTS_FIFO_WRITER_H_
#define KALVO_TESTS_FIFO_WRITER_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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
struct FifoWriter {
  std::string path;
  std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;

  FifoWriter(std::string fifo, std::string bytes) : path(std::move(fifo)) {
    std::signal(SIGPIPE, SIG_IGN);
    mkfifo(path.c_str(), 0600);
    thread = std::thread([p = path, b = std::move(bytes), d = done] {
      int fd = open(p.c_str(), O_WRONLY);  // waits for the reader
      if (fd < 0) {
        *d = true;
        return;
      }
      for (std::size_t at = 0; at < b.size();) {
        ssize_t n = write(fd, b.data() + at, b.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      close(fd);
      *d = true;
    });
  }
  // A reader that never came, or left early: opening the FIFO for reading
  // lets the thread's open return, and its write then fails.
  ~FifoWriter() {
    while (!*done) {
      int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    thread.join();
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;
};

}  // namespace kalvo

#endif  // KALVO_TESTS_FIFO_WRITER_H_
