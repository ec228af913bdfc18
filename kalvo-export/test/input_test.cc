// Which file a name opens, the file field it gives, and the messages for
// names that open nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fifo_writer.h"
#include "memfile_builder.h"
#include "run_export.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;
using nlohmann::json;

std::string one_logical() {
  std::string f;
  add_logical(f, "L", 1);
  return f;
}

// The file field of each record of a JSON Lines export of args.
std::vector<std::string> file_fields(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "-fjsonl");
  RunResult r = run_export(dir.str(), args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> files;
  for (const json& rec : parse_jsonl(r.out)) files.push_back(rec["file"]);
  return files;
}

// A name that exists is opened as typed, before .mem is added or the case
// folded; any other is found by the DOS rules, and the file field is the
// path found on disk, not the upper-cased working name.
TEST(Input, FileFieldIsThePathOpened) {
  const struct {
    std::vector<std::string> on_disk;
    std::string arg;
    std::string file;
  } cases[] = {
      {{"sample.mem"}, "sample", "sample.mem"},
      {{"srv/data/se_caja.mem"}, "srv/data/se_caja", "srv/data/se_caja.mem"},
      {{"Srv/Data/Se_Caja.MEM"}, "srv/data/se_caja.mem", "Srv/Data/Se_Caja.MEM"},
      {{"srv/data/se_caja.mem"}, "srv\\data\\se_caja", "srv/data/se_caja.mem"},
      {{"notes", "NOTES.MEM"}, "notes", "notes"},  // no .mem added: it exists
      {{"x.mem", "X.MEM"}, "x.mem", "x.mem"},
      {{"x.mem", "X.MEM"}, "X.MEM", "X.MEM"},
      {{"a*.mem", "ab.mem"}, "a*.mem", "a*.mem"},  // no pattern: it exists
      {{"ab.mem", "ac.mem"}, "a?.mem", "ab.mem"},  // a pattern, then ac.mem
      {{"data/v"}, "./data/../data/v", "./data/../data/v"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const std::string& f : c.on_disk) dir.put(f, one_logical());
    std::vector<std::string> files = file_fields(dir, {c.arg});
    ASSERT_FALSE(files.empty()) << c.arg;
    EXPECT_EQ(files[0], c.file) << c.arg;
  }
  TempDir dir;
  dir.put("in/v.mem", one_logical());
  std::string absolute = (dir.path / "in/v.mem").string();
  EXPECT_EQ(file_fields(dir, {absolute}), std::vector<std::string>{absolute});
  std::filesystem::create_symlink("in/v.mem", dir.path / "link");
  EXPECT_EQ(file_fields(dir, {"link"}), std::vector<std::string>{"link"});
}

// Standard input, a FIFO and a device are read as typed: no .mem is added
// to /dev/stdin or to a FIFO's name.
TEST(Input, DevicesAndFifosAreReadAsTyped) {
  TempDir dir;
  dir.put("T.MEM", one_logical());
  RunOptions from_file;
  from_file.stdin_file = "T.MEM";
  RunResult r = run_export(dir.str(), {"-f", "jsonl", "/dev/stdin"}, from_file);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(parse_jsonl(r.out).at(0)["file"], "/dev/stdin");

  std::string bytes = one_logical() + one_logical();
  {
    FifoWriter fifo((dir.path / "pipe").string(), bytes);
    EXPECT_EQ(file_fields(dir, {"pipe"}), (std::vector<std::string>{"pipe", "pipe"}));
  }
  if (geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  // A copy of /dev/zero made here: all-zero headers, for ever.
  ASSERT_EQ(mknod((dir.path / "zeros").c_str(), S_IFCHR | 0644, makedev(1, 5)), 0);
  RunOptions limited;
  limited.timeout_seconds = 20;
  r = run_export(dir.str(), {"--strict", "zeros"}, limited);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "kalvo-export: zeros: variable 1 at byte 0 has the type letter 0x00; the file is "
            "left out (--strict)\n");
  EXPECT_EQ(r.out, "[\n]\n");
}

// A FIFO named on the command line is waited for, as cat waits: read
// whole once its writer comes, however late; one that no one writes to
// waits until the time limit ends the program.
TEST(Input, FifoIsReadOnceItsWriterComes) {
  TempDir dir;
  RunOptions limited;
  limited.timeout_seconds = 20;
  {
    LateFifoWriter late((dir.path / "F.MEM").string(), example_sample(),
                        std::chrono::milliseconds(500));
    RunResult r = run_export(dir.str(), {"f"}, limited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(parse_json(r.out)[0]["variables"].size(), 4u) << r.out;
  }
  ASSERT_EQ(mkfifo((dir.path / "raw").c_str(), 0600), 0);
  limited.timeout_seconds = 1;
  RunResult r = run_export(dir.str(), {"raw"}, limited);
  EXPECT_EQ(r.status, 128 + SIGKILL);
  EXPECT_EQ(r.out, "");
}

// Each message names the word as typed, with the reason; the other files
// are still exported.
TEST(Input, MessagesNameTheWordTyped) {
  const struct {
    std::string arg;
    std::string message;
  } cases[] = {
      {"adir", "adir: Is a directory"},
      {"adir/", "adir/: Is a directory"},
      {"nothere", "nothere: No such file or directory"},
      {"nodir/x", "nodir/x: No such file or directory"},
      {"plain/x", "plain/x: Not a directory"},
      {"secret", "secret: Permission denied"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    namespace fs = std::filesystem;
    fs::permissions(dir.path, fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    dir.mkdir("adir");
    dir.put("plain", one_logical());
    dir.put("SECRET.MEM", one_logical());
    std::filesystem::permissions(dir.path / "SECRET.MEM", std::filesystem::perms::none);
    dir.put("B.MEM", one_logical());
    RunOptions as_user;
    as_user.unprivileged = true;  // so that the mode binds
    RunResult r = run_export(dir.str(), {"-f", "jsonl", c.arg, "b"}, as_user);
    EXPECT_EQ(r.status, 1) << c.arg;
    EXPECT_EQ(r.err, "kalvo-export: " + c.message + "\n");
    std::vector<json> recs = parse_jsonl(r.out);
    ASSERT_EQ(recs.size(), 1u) << c.arg;
    EXPECT_EQ(recs[0]["file"], "B.MEM");
  }
  // A folder does not hide the memory file that its name forms.
  TempDir dir;
  dir.mkdir("adir");
  dir.put("ADIR.MEM", one_logical());
  EXPECT_EQ(file_fields(dir, {"adir"}), std::vector<std::string>{"ADIR.MEM"});
}

}  // namespace
}  // namespace kalvo
