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
#include "replace_helpers.h"
#include "replace_open_posix.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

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
      std::vector<std::string> during = folder_names(dir.path);
      ASSERT_EQ(during.size(), named ? 1u : 0u);
      if (named) {
        EXPECT_EQ(during[0].rfind(".kalvo-replace-", 0), 0u) << during[0];
      }
      ASSERT_EQ(replace_commit(t), 0);
      EXPECT_EQ(folder_names(dir.path), std::vector<std::string>{"new.json"});
      EXPECT_EQ(file_bytes(dir.path / "new.json"), "abc");
      struct stat st;
      ASSERT_EQ(stat((dir.path / "new.json").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
    }
  });
}

// Replacements in several threads at once, in one folder: each takes a
// temporary name of its own, and each path ends with its thread's last text.
TEST(ReplaceFile, ThreadsReplaceFilesSideBySide) {
  with_each_temporary([](bool) {
    TempDir dir;
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        fs::path path = dir.path / ("out" + std::to_string(i));
        for (int round = 0; round < kRounds; ++round)
          if (replace_with(path, std::to_string(i) + ":" + std::to_string(round)) != 0)
            ++failures[i];
      });
    for (std::thread& thread : threads) thread.join();
    std::vector<std::string> names = folder_names(dir.path);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kThreads));
    for (int i = 0; i < kThreads; ++i) {
      EXPECT_EQ(failures[i], 0) << i;
      EXPECT_EQ(file_bytes(dir.path / ("out" + std::to_string(i))),
                std::to_string(i) + ":" + std::to_string(kRounds - 1));
    }
  });
}

TEST(ReplaceFile, AbortAndPendingRemovalLeaveThePathAsItWas) {
  with_each_temporary([](bool) {
    for (bool existing : {false, true}) {
      TempDir dir;
      if (existing) dir.put("out", "old");
      std::vector<std::string> before = folder_names(dir.path);
      ReplaceTarget* t = nullptr;
      ASSERT_EQ(replace_begin((dir.path / "out").c_str(), &t), 0);
      ASSERT_EQ(replace_write(t, "new", 3), 0);
      // What a signal handler calls: the temporary name goes at once.
      replace_remove_pending();
      EXPECT_EQ(folder_names(dir.path), before);
      replace_abort(t);
      EXPECT_EQ(folder_names(dir.path), before);
      if (existing) {
        EXPECT_EQ(file_bytes(dir.path / "out"), "old");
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
      EXPECT_EQ(file_bytes(dir.path / "out"), "new");
      EXPECT_EQ(file_bytes(dir.path / "link"), "old");
      struct stat st;
      ASSERT_EQ(stat((dir.path / "out").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
      if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
      }
      EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"link", "out"}));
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
      EXPECT_EQ(file_bytes(dir.path / "b/real"), "new");
      EXPECT_TRUE(fs::is_symlink(dir.path / "a/first"));
      EXPECT_TRUE(fs::is_symlink(dir.path / "b/second"));
      EXPECT_EQ(folder_names(dir.path / "a"), std::vector<std::string>{"first"});
      EXPECT_EQ(folder_names(dir.path / "b"), (std::vector<std::string>{"real", "second"}));
    }
  });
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
    EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"folder", "late"}));
    EXPECT_EQ(file_bytes(dir.path / "late/inside"), "kept");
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
    EXPECT_EQ(file_bytes(mnt / "out"), "by name");
    EXPECT_EQ(replace_with("link", "by link"), 0);
    fs::current_path(cwd);
    EXPECT_EQ(file_bytes(mnt / "out"), "by link");
    EXPECT_TRUE(fs::is_symlink(dir.path / "link"));
    EXPECT_EQ(folder_names(mnt), std::vector<std::string>{"out"});
    EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"link", "mnt"}));
    fs::remove(dir.path / "link");
  });
  umount(mnt.c_str());
}

}  // namespace
}  // namespace kalvo
