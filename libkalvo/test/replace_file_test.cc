// replace_file: what may be replaced is replaced whole at the commit, the
// rest is written as it is, and nothing is left behind. Each case runs with
// the unnamed temporary file of Linux and with the named one of other
// platforms.
#include "replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "replace_file_cleanup.h"
#include "replace_open_posix.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes text in place of path and commits; returns the commit's status.
int replace_with(const fs::path& path, const std::string& text) {
  ReplaceTarget* t = nullptr;
  if (int err = replace_begin(path.c_str(), &t); err != 0) return err;
  if (int err = replace_write(t, text.data(), text.size()); err != 0) {
    replace_abort(t);
    return err;
  }
  return replace_commit(t);
}

// Runs body once with each kind of temporary file.
template <typename Body>
void with_each_temporary(Body body) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    replace_force_named_temp(named);
    body(named);
    replace_force_named_temp(false);
  }
}

TEST(ReplaceFile, NewFileAppearsOnlyAtCommitWithTheUmasksMode) {
  with_each_temporary([](bool named) {
    for (mode_t mask : {022, 077, 002}) {
      TempDir dir;
      mode_t old_mask = umask(mask);
      ReplaceTarget* t = nullptr;
      ASSERT_EQ(replace_begin((dir.path / "new.json").c_str(), &t), 0);
      umask(old_mask);
      ASSERT_EQ(replace_write(t, "abc", 3), 0);
      std::vector<std::string> during = entries(dir.path);
      ASSERT_EQ(during.size(), named ? 1u : 0u);
      if (named) {
        EXPECT_EQ(during[0].rfind(".kalvo-replace-", 0), 0u) << during[0];
      }
      ASSERT_EQ(replace_commit(t), 0);
      EXPECT_EQ(entries(dir.path), std::vector<std::string>{"new.json"});
      EXPECT_EQ(read_file(dir.path / "new.json"), "abc");
      struct stat st;
      ASSERT_EQ(stat((dir.path / "new.json").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
    }
  });
}

TEST(ReplaceFile, AbortAndPendingRemovalLeaveThePathAsItWas) {
  with_each_temporary([](bool) {
    for (bool existing : {false, true}) {
      TempDir dir;
      if (existing) dir.put("out", "old");
      std::vector<std::string> before = entries(dir.path);
      ReplaceTarget* t = nullptr;
      ASSERT_EQ(replace_begin((dir.path / "out").c_str(), &t), 0);
      ASSERT_EQ(replace_write(t, "new", 3), 0);
      // What a signal handler calls: the temporary name goes at once.
      replace_remove_pending();
      EXPECT_EQ(entries(dir.path), before);
      replace_abort(t);
      EXPECT_EQ(entries(dir.path), before);
      if (existing) {
        EXPECT_EQ(read_file(dir.path / "out"), "old");
      }
    }
  });
}

// The mode and owner stay; a hard link keeps the old contents, as the
// file is replaced, not rewritten.
TEST(ReplaceFile, ExistingFileKeepsModeAndOwnerAndLosesItsHardLinks) {
  with_each_temporary([](bool) {
    for (mode_t mode : {0600, 0640, 0444, 0751}) {
      TempDir dir;
      dir.put("out", "old");
      ASSERT_EQ(chmod((dir.path / "out").c_str(), mode), 0);
      bool root = geteuid() == 0;
      if (root) {
        ASSERT_EQ(chown((dir.path / "out").c_str(), 65534, 65534), 0);
      }
      fs::create_hard_link(dir.path / "out", dir.path / "link");
      ASSERT_EQ(replace_with(dir.path / "out", "new"), 0);
      EXPECT_EQ(read_file(dir.path / "out"), "new");
      EXPECT_EQ(read_file(dir.path / "link"), "old");
      struct stat st;
      ASSERT_EQ(stat((dir.path / "out").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
      if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
      }
      EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"link", "out"}));
    }
  });
}

// A chain of relative links into another folder: the target at its end is
// replaced, each link stays a link, and neither folder keeps anything else.
TEST(ReplaceFile, SymlinksAreFollowedToTheTargetAndStayLinks) {
  with_each_temporary([](bool) {
    for (bool target_exists : {true, false}) {
      TempDir dir;
      dir.mkdir("a");
      dir.mkdir("b");
      if (target_exists) dir.put("b/real", "old");
      fs::create_symlink("../b/second", dir.path / "a/first");
      fs::create_symlink("real", dir.path / "b/second");
      ASSERT_EQ(replace_with(dir.path / "a/first", "new"), 0);
      EXPECT_EQ(read_file(dir.path / "b/real"), "new");
      EXPECT_TRUE(fs::is_symlink(dir.path / "a/first"));
      EXPECT_TRUE(fs::is_symlink(dir.path / "b/second"));
      EXPECT_EQ(entries(dir.path / "a"), std::vector<std::string>{"first"});
      EXPECT_EQ(entries(dir.path / "b"), (std::vector<std::string>{"real", "second"}));
    }
  });
}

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
  EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"full", "null"}));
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
  std::thread reader([&] { got = read_file(fifo); });
  std::string text(200000, 'x');  // more than the pipe holds
  EXPECT_EQ(replace_with(fifo, text), 0);
  close(held);
  reader.join();
  EXPECT_EQ(got, text);
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  EXPECT_EQ(entries(dir.path), std::vector<std::string>{"fifo"});
}

// A folder is refused at once; one that takes the name while the file is
// written makes the commit fail, and leaves nothing behind.
TEST(ReplaceFile, FolderAtThePathFailsAndLeavesNothing) {
  with_each_temporary([](bool) {
    TempDir dir;
    dir.put("folder/inside", "kept");
    ReplaceTarget* t = nullptr;
    EXPECT_EQ(replace_begin((dir.path / "folder").c_str(), &t), EISDIR);
    EXPECT_EQ(t, nullptr);
    ASSERT_EQ(replace_begin((dir.path / "late").c_str(), &t), 0);
    ASSERT_EQ(replace_write(t, "new", 3), 0);
    dir.put("late/inside", "kept");
    EXPECT_NE(replace_commit(t), 0);
    EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"folder", "late"}));
    EXPECT_EQ(read_file(dir.path / "late/inside"), "kept");
  });
}

// A small tmpfs mounted here is another file system than the working
// folder's: a temporary file made anywhere but beside the target could not
// be renamed over it. Reached by name and through a link from outside.
TEST(ReplaceFile, TargetOnAnotherFileSystemIsReplaced) {
  TempDir dir;
  dir.mkdir("mnt");
  fs::path mnt = dir.path / "mnt";
  if (mount("kalvo-test", mnt.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root";
  with_each_temporary([&](bool) {
    std::ofstream(mnt / "out") << "old";
    fs::create_symlink("mnt/out", dir.path / "link");
    fs::path cwd = fs::current_path();
    fs::current_path(dir.path);
    EXPECT_EQ(replace_with("mnt/out", "by name"), 0);
    EXPECT_EQ(read_file(mnt / "out"), "by name");
    EXPECT_EQ(replace_with("link", "by link"), 0);
    fs::current_path(cwd);
    EXPECT_EQ(read_file(mnt / "out"), "by link");
    EXPECT_TRUE(fs::is_symlink(dir.path / "link"));
    EXPECT_EQ(entries(mnt), std::vector<std::string>{"out"});
    EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"link", "mnt"}));
    fs::remove(dir.path / "link");
  });
  umount(mnt.c_str());
}

}  // namespace
}  // namespace kalvo
