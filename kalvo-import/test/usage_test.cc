// The command line, and where --directory puts each file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_import.h"

namespace kalvo {
namespace {

// The arguments are spliced in unescaped, so a backslash in a file name must arrive already
// doubled for JSON: C:\\\\DOS in the C++ source is C:\\DOS in the record and C:\DOS once parsed.
std::string record(const std::string& file, const std::string& name) {
  return "{\"file\":\"" + file + "\",\"name\":\"" + name +
         "\",\"type\":\"L\",\"width\":1,\"decimals\":0,\"value\":true}\n";
}

TEST(ImportUsage, HelpAndVersionOnStandardOutput) {
  RunResult h = run_import(".", {"--help"});
  EXPECT_EQ(h.status, 0);
  // rfind from position 0 can match only there, so a result of 0 means that the output starts with
  // this text.
  EXPECT_EQ(h.out.rfind("Usage: kalvo-import ", 0), 0u);
  EXPECT_EQ(h.err, "");
  RunResult v = run_import(".", {"-V"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, std::string("kalvo-import ") + KALVO_VERSION + "\n");
}

TEST(ImportUsage, BadUsageIsStatusTwoBeforeAnyReading) {
  // Each problem must open standard error after the program's name, with the usage text right
  // behind it. Where an input is named it does not exist in the fresh directory, so status 2 with
  // this message shows that the arguments were judged first.
  const struct {
    std::vector<std::string> args;
    const char* problem;
  } cases[] = {
      {{"--bogus", "-o", "X"}, "unrecognized option '--bogus'"},
      {{"in"}, "no output: name -o FILE or --directory DIR"},
      {{"-o", "X", "-d", "D", "in"}, "-o and --directory exclude each other"},
      {{"-o", "X", "a", "b"}, "more than one INPUT"},
      {{"--format=xml", "-o", "X"}, "unknown format 'xml' (json, jsonl, csv or tsv)"},
      {{"--delimiter=ab", "-o", "X"},
       "invalid delimiter 'ab' (one ASCII character, not '\"' or a line end)"},
      {{"--delimiter=\"", "-o", "X"},
       "invalid delimiter '\"' (one ASCII character, not '\"' or a line end)"},
      {{"--delimiter=\n", "-o", "X"},
       "invalid delimiter '\n' (one ASCII character, not '\"' or a line end)"},
      {{"--encoding=NOSUCH", "-o", "X", "in"}, "cannot convert from code page 'NOSUCH'"},
      {{"-o"}, "option requires an argument -- 'o'"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    RunResult r = run_import(dir.str(), c.args);
    EXPECT_EQ(r.status, 2) << c.problem;
    EXPECT_EQ(r.err.rfind(std::string("kalvo-import: ") + c.problem + "\nUsage: ", 0), 0u) << r.err;
    EXPECT_EQ(read_bytes(dir.str() + "/X"), "<none>");
  }
}

TEST(ImportUsage, DirectoryTakesEachFileByTheLastPartOfItsName) {
  TempDir dir;
  dir.mkdir("out");
  // A path with slashes, one with a drive and backslashes, and a bare name: either separator must
  // be recognised.
  dir.put("in.jsonl", record("EXAMPLES/SAMPLE.MEM", "A") + record("C:\\\\DOS\\\\OTHER.MEM", "B") +
                          record("PLAIN.MEM", "C"));
  RunResult r = run_import(dir.str(), {"--directory", "out", "in.jsonl"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_bytes(dir.str() + "/out/SAMPLE.MEM"), "<none>");
  EXPECT_NE(read_bytes(dir.str() + "/out/OTHER.MEM"), "<none>");
  EXPECT_NE(read_bytes(dir.str() + "/out/PLAIN.MEM"), "<none>");
  EXPECT_EQ(listing_body(dir.str(), "out/OTHER.MEM"), "B           L    1    0  .T.\n");
}

TEST(ImportUsage, DirectoryRefusesNamesThatLeaveItOrCollide) {
  // The last parts here are "..", nothing at all, and a name still tied to a drive. In the fourth
  // case X.MEM and x.mem differ only in case and still collide; the message carries the later
  // spelling.
  const struct {
    std::string input;
    const char* problem;
  } cases[] = {
      {record("A/..", "X"), "file 'A/..': no usable last part for --directory"},
      {record("DIR/", "X"), "file 'DIR/': no usable last part for --directory"},
      {record("C:X.MEM", "X"), "file 'C:X.MEM': no usable last part for --directory"},
      {record("A/X.MEM", "X") + record("B\\\\x.mem", "Y"), "two files named x.mem for --directory"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.mkdir("out");
    dir.put("in.jsonl", c.input);
    RunResult r = run_import(dir.str(), {"-d", "out", "in.jsonl"});
    // Status 1 and not 2: the command line is in order, and it is the data that is refused.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
    // In the colliding case the first record is good by itself, yet it must leave no file either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path / "out"));
  }
}

// Many files under --directory: each is handed on once its input ends, so
// the run needs no descriptor per file; and none is replaced when a later
// record is bad, the file that was there before included.
TEST(ImportUsage, DirectoryOfManyFilesIsWrittenWholeOrNotAtAll) {
  TempDir dir;
  dir.mkdir("out");
  // Both inputs name F7.MEM too, so the failed run must keep these bytes and the good run must
  // replace them.
  dir.put("out/F7.MEM", "old bytes");
  std::string input;
  // Names built a piece at a time: GCC 12 warns wrongly of a string sum.
  auto file_name = [](int i) {
    std::string name = "F";
    name += std::to_string(i);
    name += ".MEM";
    return name;
  };
  for (int i = 0; i < 300; ++i) input += record(file_name(i), "V");
  dir.put("good.jsonl", input);
  // The bad record comes last, when the 300 good ones before it have already been read.
  dir.put("bad.jsonl", input + "{\"file\":\"LAST.MEM\",\"name\":\"X\"}\n");
  RunOptions few;
  // An emulator (wine) needs many descriptors of its own.
  if (std::getenv("KALVO_LAUNCHER") == nullptr) few.max_open_files = 24;
  RunResult bad = run_import(dir.str(), {"-d", "out", "bad.jsonl"}, few);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("missing field 'type'"), std::string::npos) << bad.err;
  EXPECT_EQ(read_bytes(dir.str() + "/out/F7.MEM"), "old bytes");
  // Counting the entries also catches a temporary file that the failed run might leave behind.
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path / "out")) {
    EXPECT_EQ(e.path().filename(), "F7.MEM");
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
  RunResult good = run_import(dir.str(), {"-d", "out", "good.jsonl"}, few);
  ASSERT_EQ(good.status, 0) << good.err;
  // The first file, the one that replaces the old bytes, and the last.
  for (int i : {0, 7, 299})
    EXPECT_EQ(listing_body(dir.str(), "out/" + file_name(i)), "V           L    1    0  .T.\n");
}

}  // namespace
}  // namespace kalvo
