// Failures: a file that cannot be opened, a full output, and --output,
// which replaces an existing file whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_export.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

// Reads the bytes untranslated. A file that cannot be opened gives an empty string, so a lost
// output compares unequal to the old text rather than stopping the test.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Directory order is unspecified, hence the sort before comparing. Names starting with a dot are
// listed too, so a hidden temporary file would show up.
std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Width 8 must hold the text and its end: "second" takes 6 bytes. Each file built here gives two
// records.
std::string two_variables(const std::string& text) {
  std::string f;
  add_character(f, "T", text, 8);
  add_numeric(f, "N", 1.5);
  return f;
}

// A missing file and a folder between two good files: each is reported,
// the others are exported, the exit status is 1, and every format is still
// well formed.
TEST(Output, UnopenableFileInTheMiddle) {
  for (const char* middle : {"missing", "folder"}) {
    TempDir dir;
    dir.put("A.MEM", two_variables("first"));
    dir.put("B.MEM", two_variables("second"));
    // The argument "folder" is meant to reach this directory, while "missing" matches no entry at
    // all.
    dir.mkdir("FOLDER.MEM");
    std::string name = middle;  // named as typed

    RunResult json = run_export(dir.str(), {"a", middle, "b"});
    EXPECT_EQ(json.status, 1) << middle;
    ASSERT_EQ(split_lines(json.err).size(), 1u) << json.err;
    // Only the start of the line is compared, as the reason after the name differs between the two
    // cases.
    EXPECT_EQ(json.err.rfind("kalvo-export: " + name + ": ", 0), 0u) << json.err;
    nlohmann::json doc = parse_json(json.out);
    ASSERT_TRUE(doc.is_array());
    // The middle argument adds no element, not even an empty one, so B.MEM follows directly at
    // index 1.
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[0]["file"], "A.MEM");
    EXPECT_EQ(doc[1]["file"], "B.MEM");
    EXPECT_EQ(doc[1]["variables"][0]["value"], "second");

    RunResult jsonl = run_export(dir.str(), {"-f", "jsonl", "a", middle, "b"});
    EXPECT_EQ(jsonl.status, 1);
    EXPECT_EQ(parse_jsonl(jsonl.out).size(), 4u);

    RunResult csv = run_export(dir.str(), {"--format=csv", "a", middle, "b"});
    EXPECT_EQ(csv.status, 1);
    std::vector<std::string> rows = split_lines(csv.out);
    // One header and 2 files * 2 variables = 5 rows.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "file,name,type,width,decimals,value,text,julian,cut");
    // The header must not come again when the export resumes after the failed file.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), rows[0]), 1);
  }
}

TEST(Output, WriteFailureIsOneLineAndStatusOne) {
  TempDir dir;
  std::string f;
  // With thousands of records to write, an export that reported each failed one would put more
  // than one line in err.
  for (int i = 0; i < 5000; ++i) add_numeric(f, "N", i);
  dir.put("A.MEM", f);
  for (const char* format : {"json", "csv", "sql"}) {
    RunOptions full;
    full.stdout_to = StdoutTo::kDevFull;
    RunResult r = run_export(dir.str(), {std::string("--format=") + format, "a"}, full);
    EXPECT_EQ(r.status, 1) << format;
    EXPECT_EQ(r.err, "kalvo-export: write error: No space left on device\n") << format;
  }
}

// --output over an existing file: each failure leaves it as it was and no
// temporary file behind; success replaces it whole.
TEST(Output, ExistingFileIsReplacedWholeOrNotAtAll) {
  const std::string old_text = "old contents, not to be lost\n";
  std::string big;
  // 2000 texts of 26 characters are 52000 bytes of values alone, far over the 4096-byte limit set
  // below.
  for (int i = 0; i < 2000; ++i) add_character(big, "TEXT", "some text to fill the disk", 40);

  const struct {
    const char* what;
    // Appended to --output=out/OUT.JSON. In the first case "a" exports well, yet the one bad input
    // is enough to keep the old file.
    std::vector<std::string> args;
    RunOptions options;
    bool read_only_folder;
  } failures[] = {
      {"an input cannot be opened", {"a", "missing"}, {}, false},
      {"the disk fills (file size limit)",
       {"a"},
       [] {
         RunOptions o;
         o.max_file_size = 4096;
         return o;
       }(),
       false},
      {"the folder is read-only",
       {"a"},
       [] {
         RunOptions o;
         // Root ignores permission bits, so mode 0555 would not stop a run that kept root's
         // rights.
         o.unprivileged = true;
         return o;
       }(),
       true},
  };
  for (const auto& c : failures) {
    TempDir dir;
    // Others may enter, for the unprivileged user.
    std::filesystem::permissions(dir.path, std::filesystem::perms::all);
    dir.put("A.MEM", big);
    // The unprivileged run must be able to read its input, so that the folder is what makes it
    // fail.
    std::filesystem::permissions(dir.path / "A.MEM", std::filesystem::perms::all);
    // The output has its own folder, which can be locked and listed apart from the input.
    dir.put("out/OUT.JSON", old_text);
    if (c.read_only_folder) chmod((dir.path / "out").c_str(), 0555);
    std::vector<std::string> args = {"--output=out/OUT.JSON"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_export(dir.str(), args, c.options);
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err, "") << c.what;
    EXPECT_EQ(read_file(dir.path / "out/OUT.JSON"), old_text) << c.what;
    EXPECT_EQ(entries(dir.path / "out"), std::vector<std::string>{"OUT.JSON"}) << c.what;
  }

  TempDir dir;
  dir.put("A.MEM", big);
  dir.put("OUT.JSON", old_text);
  RunResult to_file = run_export(dir.str(), {"--output=OUT.JSON", "a"});
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  RunResult to_stdout = run_export(dir.str(), {"a"});
  // The expected bytes come from the same export sent to standard output, so this holds whatever
  // the JSON layout is.
  EXPECT_EQ(read_file(dir.path / "OUT.JSON"), to_stdout.out);
  EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"A.MEM", "OUT.JSON"}));
}

}  // namespace
}  // namespace kalvo
