// Runs the built kalvo on files written into a temporary directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "memfile_builder.h"
#include "run_kalvo.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

RunResult kalvo(const TempDir& dir, std::vector<std::string> args, const RunOptions& options = {}) {
  return run_kalvo(dir.str(), std::move(args), options);
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string one_logical(const char* name, std::uint8_t v) {
  std::string f;
  add_logical(f, name, v);
  return f;
}

const char kSampleListing[] =
    "TOTAL       N   10    2  123.450000\n"
    "CUSTNAME    C   20    0  Smith & Co\n"
    "ACTIVE      L    1    0  .T.\n"
    "DUEDATE     D    8    0  01-01-1990\n";

TEST(EndToEnd, ListsTheFourVariableExample) {
  TempDir dir;
  dir.put("VARS.MEM", example_sample());
  RunResult r = kalvo(dir, {"vars"});
  EXPECT_EQ(r.out, std::string("** VARS.MEM **\n") + kSampleListing);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(EndToEnd, NoArgumentPrintsUsage) {
  TempDir dir;
  RunResult r = kalvo(dir, {});
  EXPECT_EQ(r.out, "USAGE: kalvo file.mem\n\n");
  EXPECT_EQ(r.status, 1);
}

TEST(EndToEnd, NamesAreFoundWithoutRegardToCase) {
  TempDir dir;
  dir.put("vars.mem", one_logical("A", 1));
  dir.put("Data/Sub/notes.Mem", one_logical("B", 0));
  dir.put("long_lower_case_name_well_past_sixty_seven_characters_of_working_name.mem",
          one_logical("C", 1));
  RunResult r =
      kalvo(dir, {"VARS", "data/sub/notes", "data\\SUB\\Notes",
                  "long_lower_case_name_well_past_sixty_seven_characters_of_working_name"});
  EXPECT_EQ(r.out,
            "** VARS.MEM **\nA           L    1    0  .T.\n"
            "** DATA/SUB/NOTES.MEM **\nB           L    1    0  .F.\n"
            "** DATA\\SUB\\NOTES.MEM **\nB           L    1    0  .F.\n"
            "** LONG_LOWER_CASE_NAME_WELL_PAST_SIXTY_SEVEN_CHARACTERS_OF_WORKING_NAME.MEM **\n"
            "C           L    1    0  .T.\n");
  EXPECT_EQ(r.status, 0);
}

TEST(EndToEnd, DotDotInBackslashPathIsFound) {
  TempDir dir;
  dir.put("data/vars", one_logical("X", 1));
  dir.mkdir("work");
  RunResult r = kalvo(dir, {"..\\data\\vars"});
  // Run from the top: the name has a dot, so no extension is added.
  EXPECT_EQ(r.out, "Error opening file ..\\DATA\\VARS\n");
  r = run_kalvo(dir.str() + "/work", {"..\\data\\vars"});
  EXPECT_EQ(r.out, "** ..\\DATA\\VARS **\nX           L    1    0  .T.\n");
  EXPECT_EQ(r.status, 0);
}

// Once the directories have been read, names are found in what they held;
// a directory is still an open failure, and a \ still separates.
TEST(EndToEnd, NamesFoundThroughReadDirectories) {
  TempDir dir;
  dir.put("a.mem", one_logical("A", 1));
  dir.put("b.mem", one_logical("B", 0));
  dir.put("DATA/X.MEM", one_logical("X", 1));
  dir.put("DATA/y.mem", one_logical("Y", 0));
  dir.mkdir("sub.mem");
  RunResult r = kalvo(dir, {"a", "b", "data/y", "data\\x", "DATA/X.MEM", "sub"});
  EXPECT_EQ(r.out,
            "** A.MEM **\nA           L    1    0  .T.\n"
            "** B.MEM **\nB           L    1    0  .F.\n"
            "** DATA/Y.MEM **\nY           L    1    0  .F.\n"
            "** DATA\\X.MEM **\nX           L    1    0  .T.\n"
            "** DATA/X.MEM **\nX           L    1    0  .T.\n"
            "Error opening file SUB.MEM\n");
  EXPECT_EQ(r.status, 1);
}

TEST(EndToEnd, ExactNameWinsThenFirstInByteOrder) {
  TempDir dir;
  dir.put("vars.mem", one_logical("LOWER", 1));
  dir.put("Vars.mem", one_logical("MIXED", 1));
  RunResult r = kalvo(dir, {"vars"});
  EXPECT_EQ(r.out, "** VARS.MEM **\nMIXED       L    1    0  .T.\n");
  dir.put("VARS.MEM", one_logical("EXACT", 1));
  r = kalvo(dir, {"vars"});
  EXPECT_EQ(r.out, "** VARS.MEM **\nEXACT       L    1    0  .T.\n");
}

TEST(EndToEnd, FileLoopEdgeCases) {
  TempDir dir;
  dir.put("ONE.MEM", one_logical("ONE", 1));
  dir.put("EMPTY.MEM", "");
  dir.put("THREE.MEM", one_logical("THREE", 0));
  dir.put(".MEM", one_logical("DOT", 1));
  dir.mkdir("SUBDIR.MEM");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {"empty file prints only its title",
       {"empty", "one"},
       "** EMPTY.MEM **\n** ONE.MEM **\nONE         L    1    0  .T.\n",
       0},
      {"second file missing stops the run",
       {"one", "missing", "three"},
       "** ONE.MEM **\nONE         L    1    0  .T.\nError opening file MISSING.MEM\n",
       1},
      {"same file twice is listed twice",
       {"one", "ONE.MEM"},
       "** ONE.MEM **\nONE         L    1    0  .T.\n** ONE.MEM **\nONE         L    1    0  .T.\n",
       0},
      {"empty word becomes .MEM", {""}, "** .MEM **\nDOT         L    1    0  .T.\n", 0},
      {"directory is an open failure", {"subdir"}, "Error opening file SUBDIR.MEM\n", 1},
      {"unmatched pattern is opened as typed",
       {"nomatch*.zzz"},
       "Error opening file NOMATCH*.ZZZ\n",
       1},
  };
  for (const auto& c : cases) {
    RunResult r = kalvo(dir, c.args);
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
}

// Files are closed as soon as they are listed: with room for only a few
// open files, a long run still lists every one. Run through a launcher,
// where no such limit can be set, the count alone is more than the 2048
// descriptors of the Windows C runtime.
TEST(EndToEnd, ManyFilesFitInFewHandles) {
  TempDir dir;
  dir.put("a.mem", one_logical("A", 1));
  constexpr int kFiles = 2100;
  std::vector<std::string> args(kFiles, "a");
  RunOptions options;
  options.max_open_files = 16;
  RunResult r = kalvo(dir, args, options);
  std::string one = "** A.MEM **\nA           L    1    0  .T.\n";
  std::string want;
  for (int i = 0; i < kFiles; ++i) want += one;
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.status, 0);
}

TEST(EndToEnd, OutputFailureIsReported) {
  TempDir dir;
  dir.put("A.MEM", one_logical("A", 1));
  const struct {
    StdoutTo to;
    const char* err;
  } cases[] = {
      {StdoutTo::kDevFull, "kalvo: write error: No space left on device\n"},
      {StdoutTo::kClosed, "kalvo: standard output: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.stdout_to = c.to;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"a"}, std::vector<std::string>{}}) {
      RunResult r = kalvo(dir, args, options);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, c.err);
    }
  }
}

// A file of count numbered variables, and its listing.
struct Numbered {
  std::string file, listing = "** BIG.MEM **\n";
};
Numbered numbered(int count) {
  Numbered n;
  for (int i = 0; i < count; ++i) {
    add_numeric(n.file, "N", i);
    n.listing += "N           N   10    2  " + std::to_string(i) + ".000000\n";
  }
  return n;
}

// A write that the kernel takes only part of goes on from where it stopped:
// a stop while blocked on a full pipe ends the first write early.
TEST(EndToEnd, ShortWritesAreCarriedOn) {
  TempDir dir;
  Numbered big = numbered(4000);  // about 150 KB of listing
  dir.put("BIG.MEM", big.file);
  RunOptions options;
  options.stop_when_pipe_full = true;
  RunResult r = kalvo(dir, {"big"}, options);
  EXPECT_EQ(r.out, big.listing);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// With a file size limit inside the last write, the kernel takes that write
// only up to the limit and fails the rest: the run fails, and the file
// holds the listing up to the limit.
TEST(EndToEnd, OutputCutShortByAFileSizeLimitFails) {
  TempDir dir;
  Numbered big = numbered(4000);
  dir.put("BIG.MEM", big.file);
  RunOptions options;
  options.stdout_to = StdoutTo::kFile;
  options.stdout_file = dir.str() + "/listing";
  options.max_file_size = static_cast<long>(big.listing.size()) - 1000;
  RunResult r = kalvo(dir, {"big"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kalvo: write error: File too large\n");
  EXPECT_EQ(read_all(options.stdout_file),
            big.listing.substr(0, static_cast<std::size_t>(options.max_file_size)));
}

// An LF byte inside a name or a value is written like any line end.
TEST(EndToEnd, LineFeedsInNamesAndValuesAreLineEnds) {
  TempDir dir;
  std::string f;
  add_character(f, "TWO\nLINES", "first\nsecond\r\nthird", 20);
  dir.put("LF.MEM", f);
  RunResult r = kalvo(dir, {"lf"});
  EXPECT_EQ(r.out, "** LF.MEM **\nTWO\nLINES   C   19    0  first\nsecond\r\nthird\n");
  EXPECT_EQ(r.status, 0);
}

// Output larger than any buffer comes out whole and in order.
TEST(EndToEnd, LargeFileListsCompletely) {
  TempDir dir;
  std::string f, want = "** BIG.MEM **\n";
  for (int i = 0; i < 20000; ++i) {
    add_character(f, "TEXT", "some text value", 16);
    add_numeric(f, "NUM", i + 0.25);
    want += "TEXT        C   15    0  some text value\n";
    want += "NUM         N   10    2  " + std::to_string(i) + ".250000\n";
  }
  dir.put("big.mem", f);
  RunResult r = kalvo(dir, {"big"});
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.status, 0);
}

std::string titled(const char* title, const char* var) {
  return std::string("** ") + title + " **\n" + var + std::string(12 - std::strlen(var), ' ') +
         "L    1    0  .T.\n";
}

// Words that still hold * or ? are expanded here, whatever the case of the
// names on disk: a quoted '*.mem', or *.mem that the shell could not match.
TEST(EndToEnd, PatternsExpandWithoutRegardToCase) {
  TempDir dir;
  dir.put("B.MEM", one_logical("B", 1));
  dir.put("A.MEM", one_logical("A", 1));
  dir.put("AB.MEM", one_logical("AB", 1));
  dir.put(".hidden.mem", one_logical("HIDDEN", 1));
  dir.put("notes.txt", "");
  dir.put("Sub/x.mem", one_logical("X", 1));
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"sorted, hidden left out",
       {"*.mem"},
       titled("A.MEM", "A") + titled("AB.MEM", "AB") + titled("B.MEM", "B")},
      {"? is exactly one character", {"?.MEM"}, titled("A.MEM", "A") + titled("B.MEM", "B")},
      {"prefix with /", {"sub/*.mem"}, titled("SUB/X.MEM", "X")},
      {"prefix with \\", {"sub\\*"}, titled("SUB\\X.MEM", "X")},
      {"one directory spelled two ways",
       {"sub/*.mem", "./SUB/*.mem"},
       titled("SUB/X.MEM", "X") + titled("./SUB/X.MEM", "X")},
      {"words keep their order",
       {"b", "a*.mem"},
       titled("B.MEM", "B") + titled("A.MEM", "A") + titled("AB.MEM", "AB")},
  };
  for (const auto& c : cases) {
    RunResult r = kalvo(dir, c.args);
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
  }
}

TEST(EndToEnd, ExpandedNamesAreInByteOrder) {
  TempDir dir;
  dir.put("b2.mem", one_logical("B2", 1));
  dir.put("B1.MEM", one_logical("B1", 1));
  dir.put("a3.mem", one_logical("A3", 1));
  RunResult r = kalvo(dir, {"*.mem"});
  EXPECT_EQ(r.out, titled("B1.MEM", "B1") + titled("A3.MEM", "A3") + titled("B2.MEM", "B2"));
}

TEST(EndToEnd, MatchedSubdirectoryIsAnOpenFailure) {
  TempDir dir;
  dir.put("A.MEM", one_logical("A", 1));
  dir.mkdir("B.MEM");
  dir.put("C.MEM", one_logical("C", 1));
  RunResult r = kalvo(dir, {"*.mem"});
  EXPECT_EQ(r.out, titled("A.MEM", "A") + "Error opening file B.MEM\n");
  EXPECT_EQ(r.status, 1);
}

// The fixture builder's streamed writer, which makes the benchmark inputs,
// writes what building the file in memory gives, across many blocks.
TEST(EndToEnd, StreamedFileIsTheBuiltFile) {
  TempDir dir;
  auto add = [](std::string& f, std::size_t i) {
    add_character(f, std::to_string(i), std::string(i % 50, 'x'),
                  static_cast<std::uint16_t>(i % 60));
    add_numeric(f, "N", static_cast<double>(i) / 3.0);
  };
  std::string built;
  for (std::size_t i = 0; i < 5000; ++i) add(built, i);
  std::string path = dir.str() + "/streamed.mem";
  ASSERT_TRUE(write_streamed(path, 5000, add));
  EXPECT_EQ(read_all(path), built);
  EXPECT_FALSE(write_streamed(dir.str() + "/no/such/dir/x.mem", 1, add));
}

// The bundled examples are what the generator makes, and list as shown.
TEST(EndToEnd, BundledExamplesMatchGenerator) {
  std::string examples = std::string(KALVO_SOURCE_DIR) + "/examples/";
  EXPECT_EQ(read_all(examples + "SAMPLE.MEM"), example_sample());
  EXPECT_EQ(read_all(examples + "ALLTYPES.MEM"), example_alltypes());
  RunResult r = run_kalvo(KALVO_SOURCE_DIR, {"examples/sample"});
  EXPECT_EQ(r.out, std::string("** EXAMPLES/SAMPLE.MEM **\n") + kSampleListing);
}

}  // namespace
}  // namespace kalvo
