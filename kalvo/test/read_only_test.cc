// kalvo only reads: listing files by plain names, by names found without
// regard to case and by patterns, and failing on directories and missing
// names, leaves every byte, time stamp and entry on disk as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_kalvo.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

struct Entry {
  std::string bytes;  // a file's contents
  mode_t mode = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
};

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Everything under root, hidden entries included, by relative path.
std::map<std::string, Entry> snapshot(const std::filesystem::path& root) {
  std::map<std::string, Entry> entries;
  std::vector<std::filesystem::path> paths = {root};
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    paths.push_back(e.path());
  for (const auto& p : paths) {
    struct stat st;
    EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
    Entry e;
    e.mode = st.st_mode;
    e.inode = st.st_ino;
    e.size = st.st_size;
    e.mtime = st.st_mtim;
    e.ctime = st.st_ctim;
    if (S_ISREG(st.st_mode)) {
      std::ifstream in(p, std::ios::binary);
      e.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    entries[std::filesystem::relative(p, root).string()] = e;
  }
  return entries;
}

TEST(ReadOnly, ListingChangesNothingOnDisk) {
  TempDir dir;
  std::string flag;
  add_logical(flag, "FLAG", 1);
  dir.put("A.MEM", example_sample());
  dir.put("b.mem", example_alltypes());  // found without regard to case
  dir.put("EMPTY.MEM", "");
  dir.put("Sub/c.Mem", flag);
  dir.put(".hidden.mem", flag);
  dir.put("notes.txt", "not a memory file");
  dir.put("DIR.MEM/inner.mem", flag);  // a directory named like a file

  // Old time stamps, so that any write would show, however coarse the clock.
  std::vector<std::filesystem::path> all = {dir.path};
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path))
    all.push_back(e.path());
  for (const auto& p : all) {
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << p;
  }
  std::map<std::string, Entry> before = snapshot(dir.path);

  const struct {
    std::vector<std::string> args;
    int status;
    StdoutTo to = StdoutTo::kPipe;
  } runs[] = {
      {{"a", "b", "empty"}, 0},
      {{"sub/C", "SUB\\c"}, 0},
      {{"?.mem", "sub/*"}, 0},
      {{"*.mem"}, 1},  // stops at DIR.MEM
      {{"dir"}, 1},
      {{"missing"}, 1},
      {{"nomatch*.zzz"}, 1},
      {{"b"}, 1, StdoutTo::kDevFull},
  };
  for (const auto& run : runs) {
    RunOptions options;
    options.stdout_to = run.to;
    RunResult r = run_kalvo(dir.str(), run.args, options);
    EXPECT_EQ(r.status, run.status) << run.args[0];
  }

  std::map<std::string, Entry> after = snapshot(dir.path);
  for (const auto& [path, e] : after) EXPECT_TRUE(before.count(path)) << "new entry " << path;
  for (const auto& [path, was] : before) {
    auto it = after.find(path);
    if (it == after.end()) {
      ADD_FAILURE() << "entry gone: " << path;
      continue;
    }
    const Entry& now = it->second;
    EXPECT_EQ(now.bytes, was.bytes) << path;
    EXPECT_EQ(now.size, was.size) << path;
    EXPECT_EQ(now.mode, was.mode) << path;
    EXPECT_EQ(now.inode, was.inode) << path;
    EXPECT_TRUE(now.mtime == was.mtime) << "modification time changed: " << path;
    EXPECT_TRUE(now.ctime == was.ctime) << "status change time changed: " << path;
  }
  EXPECT_EQ(after.size(), before.size());
}

}  // namespace
}  // namespace kalvo
