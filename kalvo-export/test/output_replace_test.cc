// --output never destroys anything: an input is refused as the output, a
// device, FIFO or symlink is written through rather than replaced, and a
// replaced file keeps its mode and owner.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "folder_state.h"
#include "memfile_builder.h"
#include "run_export.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;
using namespace kalvo::testing;
using Names = std::vector<std::string>;

std::string one_variable() {
  std::string f;
  add_character(f, "T", "text", 8);
  return f;
}

// However the output names an input (another name, a link, the spelling
// the name rules find, the name as typed, a wildcard, standard input), the
// run ends with status 2 before it reads anything, and every file keeps its
// bytes.
TEST(OutputReplace, InputAsOutputIsRefusedAndLeftUntouched) {
  const struct {
    const char* what;
    std::function<void(const TempDir&)> setup;
    std::vector<std::string> args;
    bool input_on_stdin;
  } cases[] = {
      {"the same name", nullptr, {"-o", "A.MEM", "a"}, false},
      {"a symlink",
       [](const TempDir& d) { fs::create_symlink("A.MEM", d.path / "link"); },
       {"-o", "link", "a"},
       false},
      {"a hard link",
       [](const TempDir& d) { fs::create_hard_link(d.path / "A.MEM", d.path / "hard"); },
       {"-o", "hard", "a"},
       false},
      {"the lower-case name the name rules find",
       [](const TempDir& d) { d.put("low.mem", one_variable()); },
       {"-o", "low.mem", "b", "low"},
       false},
      {"a name used as typed",
       [](const TempDir& d) { d.put("data", one_variable()); },
       {"-o", "data", "data"},
       false},
      {"a wildcard", nullptr, {"-o", "A.MEM", "b", "*"}, false},
      {"standard input", nullptr, {"-o", "A.MEM", "-"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.put("A.MEM", one_variable());
    dir.put("B.MEM", one_variable());
    if (c.setup) c.setup(dir);
    Names before = folder_names(dir.path);
    std::vector<std::string> bytes_before;
    for (const std::string& name : before) bytes_before.push_back(file_bytes(dir.path / name));
    RunOptions options;
    int input = c.input_on_stdin ? open((dir.path / "A.MEM").c_str(), O_RDONLY) : -1;
    options.stdin_fd = input;
    RunResult r = run_export(dir.str(), c.args, options);
    if (input >= 0) close(input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("kalvo-export: the output " + c.args[1] + " is the input ", 0), 0u)
        << r.err;
    EXPECT_EQ(folder_names(dir.path), before);
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(file_bytes(dir.path / before[i]), bytes_before[i]) << before[i];
  }
}

// Device nodes made here with the numbers of null (1:3) and full (1:7).
TEST(OutputReplace, DevicesAreWrittenThroughAndStayDevices) {
  TempDir dir;
  dir.put("A.MEM", one_variable());
  if (mknod((dir.path / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod((dir.path / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "mknod needs root";
  RunResult null = run_export(dir.str(), {"-o", "null", "a"});
  EXPECT_EQ(null.status, 0) << null.err;
  RunResult full = run_export(dir.str(), {"-o", "full", "a"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "kalvo-export: full: No space left on device\n");
  for (const char* name : {"null", "full"}) {
    struct stat st;
    ASSERT_EQ(lstat((dir.path / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << name;
  }
  EXPECT_EQ(folder_names(dir.path), (Names{"A.MEM", "full", "null"}));
}

TEST(OutputReplace, FifoIsWrittenToItsReader) {
  TempDir dir;
  dir.put("A.MEM", one_variable());
  fs::path fifo = dir.path / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing, so that the reader's read ends even when the
  // export never opens the FIFO. The read end is opened here, before the
  // export: a FIFO that nobody holds open drops what was written into it.
  int held = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  int read_end = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(read_end, 0);
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(read_end, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  });
  RunResult r = run_export(dir.str(), {"-o", "fifo", "a"});
  close(held);
  reader.join();
  close(read_end);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(got, run_export(dir.str(), {"a"}).out);
  EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
}

// The link stays a link and its target, in another folder, is replaced,
// keeping its mode; nothing else is left in either folder.
TEST(OutputReplace, SymlinkIsFollowedAndItsTargetReplaced) {
  TempDir dir;
  dir.put("A.MEM", one_variable());
  dir.put("data/real.json", "old");
  chmod((dir.path / "data/real.json").c_str(), 0600);
  fs::create_symlink("data/real.json", dir.path / "link.json");
  RunResult r = run_export(dir.str(), {"-o", "link.json", "a"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir.path / "link.json"));
  EXPECT_EQ(file_bytes(dir.path / "data/real.json"), run_export(dir.str(), {"a"}).out);
  EXPECT_EQ(fs::status(dir.path / "data/real.json").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(folder_names(dir.path), (Names{"A.MEM", "data", "link.json"}));
  EXPECT_EQ(folder_names(dir.path / "data"), Names{"real.json"});
}

// A replaced file keeps its mode and (as root, who may give it away) its
// owner; a new one has the mode that the umask leaves of 0666.
TEST(OutputReplace, ModeAndOwnerAreKeptAndNewFilesFollowTheUmask) {
  const struct {
    mode_t old_mode;  // 0: no file yet
    mode_t umask;
    mode_t expected;
  } cases[] = {{0600, 022, 0600}, {0640, 077, 0640}, {0, 022, 0644}, {0, 027, 0640}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old_mode);
    TempDir dir;
    dir.put("A.MEM", one_variable());
    bool chowned = false;
    if (c.old_mode != 0) {
      dir.put("OUT.JSON", "old");
      chmod((dir.path / "OUT.JSON").c_str(), c.old_mode);
      chowned = geteuid() == 0 && chown((dir.path / "OUT.JSON").c_str(), 65534, 65534) == 0;
    }
    mode_t old_umask = umask(c.umask);
    RunResult r = run_export(dir.str(), {"-o", "OUT.JSON", "a"});
    umask(old_umask);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(stat((dir.path / "OUT.JSON").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    if (chowned) {
      EXPECT_EQ(st.st_uid, 65534u);
      EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(folder_names(dir.path), (Names{"A.MEM", "OUT.JSON"}));
  }
}

TEST(OutputReplace, FolderAsOutputFailsAndLeavesNothing) {
  TempDir dir;
  dir.put("A.MEM", one_variable());
  dir.put("OUT/inside", "kept");
  RunResult r = run_export(dir.str(), {"-o", "OUT", "a"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kalvo-export: OUT: Is a directory\n");
  EXPECT_EQ(folder_names(dir.path), (Names{"A.MEM", "OUT"}));
  EXPECT_EQ(folder_names(dir.path / "OUT"), Names{"inside"});
}

// The output on a small tmpfs mounted here, another file system than the
// working folder's: the temporary file must lie beside the target.
TEST(OutputReplace, OutputOnAnotherFileSystem) {
  TempDir dir;
  dir.put("A.MEM", one_variable());
  dir.mkdir("mnt");
  if (mount("kalvo-test", (dir.path / "mnt").c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root";
  RunResult r = run_export(dir.str(), {"-o", "mnt/OUT.JSON", "a"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file_bytes(dir.path / "mnt/OUT.JSON"), run_export(dir.str(), {"a"}).out);
  EXPECT_EQ(folder_names(dir.path / "mnt"), Names{"OUT.JSON"});
  EXPECT_EQ(folder_names(dir.path), (Names{"A.MEM", "mnt"}));
  umount((dir.path / "mnt").c_str());
}

}  // namespace
}  // namespace kalvo
