// replace_file on what is not a regular file: written as it is, and still
// the same thing afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "replace_file.h"
#include "replace_helpers.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

// Device nodes made here, with the numbers of null (1:3) and full (1:7):
// written through, and still the same devices afterwards.
TEST(ReplaceFile, CharacterDevicesAreWrittenThrough) {
  TempDir dir;
  if (mknod((dir.path / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod((dir.path / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "mknod needs root";
  EXPECT_EQ(replace_with(dir.path / "null", "bytes"), 0);
  ReplaceTarget* t = nullptr;
  ASSERT_EQ(replace_begin((dir.path / "full").c_str(), &t), 0);
  EXPECT_EQ(replace_write(t, "bytes", 5), ENOSPC);
  replace_abort(t);
  for (const auto& [name, minor] : {std::pair{"null", 3u}, std::pair{"full", 7u}}) {
    struct stat st;
    ASSERT_EQ(lstat((dir.path / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << name;
    EXPECT_EQ(minor(st.st_rdev), minor) << name;
  }
  EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"full", "null"}));
}

TEST(ReplaceFile, FifoIsWrittenToItsReader) {
  TempDir dir;
  fs::path fifo = dir.path / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing until the end, so that the reader's open returns
  // and its read ends even when nothing else opens the FIFO.
  int held = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  std::string got;
  std::thread reader([&] { got = file_bytes(fifo); });
  std::string text(200000, 'x');  // more than the pipe holds
  EXPECT_EQ(replace_with(fifo, text), 0);
  close(held);
  reader.join();
  EXPECT_EQ(got, text);
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  EXPECT_EQ(folder_names(dir.path), std::vector<std::string>{"fifo"});
}

// A listening Unix socket gets a connection, and the bytes through it.
TEST(ReplaceFile, SocketIsWrittenToItsListener) {
  TempDir dir;
  fs::path path = dir.path / "sock";
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  std::string got;
  std::thread reader([&] {
    int c = accept(listener, nullptr, nullptr);
    char buf[4096];
    for (ssize_t n; c >= 0 && (n = read(c, buf, sizeof buf)) > 0;) got.append(buf, n);
    if (c >= 0) close(c);
  });
  std::string text(100000, 's');
  EXPECT_EQ(replace_with(path, text), 0);
  shutdown(listener, SHUT_RDWR);  // ends an accept still waiting
  reader.join();
  close(listener);
  EXPECT_EQ(got, text);
  EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::socket);
  EXPECT_EQ(folder_names(dir.path), std::vector<std::string>{"sock"});
}

// A link to one of the process's own descriptors, as /dev/stdout is, with
// a log behind it opened for appending: written through the descriptor,
// after what the log held, and the log stays the same file.
TEST(ReplaceFile, LinkToOwnDescriptorWritesThroughIt) {
  TempDir dir;
  fs::path log = dir.path / "log";
  { std::ofstream(log) << "earlier\n"; }
  int fd = open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  struct stat before;
  ASSERT_EQ(stat(log.c_str(), &before), 0);
  fs::path link = dir.path / "out";
  fs::create_symlink("/proc/self/fd/" + std::to_string(fd), link);
  EXPECT_EQ(replace_with(link, "later\n"), 0);
  close(fd);
  EXPECT_EQ(file_bytes(log), "earlier\nlater\n");
  struct stat after;
  ASSERT_EQ(stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"log", "out"}));
}

}  // namespace
}  // namespace kalvo
