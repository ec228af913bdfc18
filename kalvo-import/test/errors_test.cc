// Bad input gets one line naming the input, the place and the variable,
// status 1 (2 for bad usage), and leaves nothing behind: no new output,
// and an existing one unchanged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "memfile_builder.h"
#include "run_import.h"

namespace kalvo {
namespace {

const std::string kLine =
    "{\"file\":\"A.MEM\",\"name\":\"X\",\"type\":\"N\",\"width\":10,\"decimals\":2,\"value\":1.5}"
    "\n";
const std::string kCsvHead = "file,name,type,width,decimals,value,text,julian,cut\n";
// 64 hex digits, two to a byte, make the 32 bytes that a header must have. The short case drops
// two digits with substr(2) and so expects 31 bytes in its message.
const std::string kHeader32 = std::string(64, '0');

// The same record in the file B.MEM.
std::string replaced_file(std::string line) {
  // The line is a copy, so kLine stays as it is. It must contain A.MEM: without it find gives
  // npos, and replace throws std::out_of_range.
  line.replace(line.find("A.MEM"), 5, "B.MEM");
  return line;
}

// fields are the members after "file", without braces or an outer comma. The closing newline lets
// several records be joined into one input, one to a line.
std::string jsonl_record(const std::string& fields) {
  return "{\"file\":\"A.MEM\"," + fields + "}\n";
}

struct Bad {
  // Names the case in a failure's trace; the importer doesn't see it.
  const char* what;
  // Both the name the input is written under and the one passed to the importer, so a message that
  // tells a place must begin with it.
  const char* input_name;
  std::string input;
  std::string message;  // the whole line, after "kalvo-import: "
};

TEST(ImportErrors, EachBadInputIsOneLineAndWritesNothing) {
  // Places count from 1: json and jsonl tell line and column, csv the line alone. In
  // [{"file":"A"}] the closing brace is column 13, and the missing 'variables' is told at 14, just
  // after it; in the case of the duplicated 'file', column 14 is where the second key starts. A
  // bad jsonl record is told at column 1 of its line, wherever in it the fault is. The text of
  // 65535 bytes is one more than the longest allowed.
  const Bad cases[] = {
      {"malformed json", "in.json", "[{\"file\":\"A\",\"variables\":[\n{\"name\":\"X\",}]}]",
       "in.json:2:"},
      {"malformed jsonl", "in.jsonl", kLine + "{\"file\":\"A.MEM\",\"name\":\n", "in.jsonl:2:1: "},
      {"jsonl not an object", "in.jsonl", kLine + "[1]\n", "in.jsonl:2:1: a line is not an object"},
      {"csv unclosed quote", "in.csv", kCsvHead + "A,X,C,1,0,\"ab\n",
       "in.csv:2: quoted field not closed"},
      {"csv bare quote", "in.csv", kCsvHead + "A,X,C,1,0,a\"b,,,false\n",
       "in.csv:2: quote inside an unquoted field"},
      {"csv without value column", "in.csv", "file,name,type\nA,X,C\n",
       "in.csv:1: no column 'value' in the header row"},
      {"missing type", "in.jsonl", jsonl_record("\"name\":\"X\",\"value\":1"),
       "in.jsonl:1:1: variable X: missing field 'type'"},
      {"N given a text", "in.jsonl", jsonl_record("\"name\":\"X\",\"type\":\"N\",\"value\":\"1\""),
       "in.jsonl:1:1: variable X: an N value is a number or null"},
      {"L given a number", "in.jsonl", jsonl_record("\"name\":\"X\",\"type\":\"L\",\"value\":1"),
       "in.jsonl:1:1: variable X: an L value is true or false"},
      {"C given a number", "in.csv", kCsvHead + "A,X,N,10,2,abc,,,false\n",
       "in.csv:2: variable X: value is not a number"},
      {"width not an integer", "in.jsonl",
       jsonl_record("\"name\":\"X\",\"type\":\"N\",\"width\":1.5,\"value\":1"),
       "variable X: field 'width' is not an integer"},
      {"long name", "in.jsonl",
       jsonl_record("\"name\":\"TWELVE_CHARS\",\"type\":\"L\",\"value\":true"),
       "in.jsonl:1:1: variable TWELVE_CHARS: name longer than 11 bytes"},
      {"NUL in name", "in.jsonl",
       jsonl_record("\"name\":\"A\\u0000B\",\"type\":\"L\",\"value\":true"), "name holds a NUL"},
      {"NUL in name on a last line without its newline", "in.jsonl",
       "{\"file\":\"A.MEM\",\"name\":\"A\\u0000B\",\"type\":\"L\",\"value\":true}",
       "name holds a NUL"},
      {"text too long", "in.jsonl",
       jsonl_record("\"name\":\"T\",\"type\":\"C\",\"value\":\"" + std::string(65535, 'a') + "\""),
       "in.jsonl:1:1: variable T: text of 65535 bytes in the code page, more than 65534"},
      {"not in code page", "in.csv", kCsvHead + "A,T,C,3,0,\xe2\x82\xac,,,false\n",
       "in.csv:2: variable T: character U+20AC is not in code page CP437"},
      {"bad date", "in.jsonl",
       jsonl_record("\"name\":\"D\",\"type\":\"D\",\"value\":\"2023-02-30\""),
       "in.jsonl:1:1: variable D: bad date '2023-02-30'"},
      {"date before the calendar", "in.csv", kCsvHead + "A,D,D,8,0,1600-02-29,,,false\n",
       "in.csv:2: variable D: bad date '1600-02-29'"},
      {"short header hex", "in.jsonl",
       jsonl_record("\"name\":\"X\",\"type\":\"L\",\"value\":true,\"header\":\"" +
                    kHeader32.substr(2) + "\",\"raw\":\"01\""),
       "variable X: field 'header' holds 31 bytes, not 32"},
      {"bad hex digit", "in.csv", "name,type,value,header,raw\nX,L,true," + kHeader32 + ",0g\n",
       "in.csv:2: variable X: column 'raw': bad hex digit 'g'"},
      {"raw longer than its header", "in.jsonl",
       jsonl_record("\"name\":\"X\",\"type\":\"L\",\"value\":true,\"header\":\"" + kHeader32 +
                    "\",\"raw\":\"01\""),
       "in.jsonl:1:1: variable X: raw holds 1 bytes, the header at most 0"},
      // An input that holds no file at all must not replace the output.
      {"empty input", "in.jsonl", "", "the input holds no file: nothing was written"},
      {"blank lines", "in.jsonl", "\n\r\n\n", "the input holds no file: nothing was written"},
      {"csv header row alone", "in.csv", kCsvHead, "the input holds no file"},
      {"json without files", "in.json", "[]", "the input holds no file"},
      {"json file without variables", "in.json", "[{\"file\":\"A\"}]",
       "in.json:1:14: a file without its field 'variables'"},
      {"jsonl file without its code page", "in.jsonl", "{\"file\":\"A\",\"tail\":\"1a\"}\n",
       "in.jsonl:1:1: missing field 'name'"},
      {"csv row of one quoted empty field", "in.csv", kCsvHead + "\"\"\n",
       "in.csv:2: missing field 'name'"},
      {"quoted empty date", "in.csv", kCsvHead + "A,X,D,8,0,\"\",,,false\n",
       "in.csv:2: variable X: bad date ''"},
      {"width with trailing junk", "in.csv", kCsvHead + "A,X,N,10x,2,1,,,false\n",
       "in.csv:2: variable X: column 'width' is not an integer"},
      {"decimals with a fraction", "in.csv", kCsvHead + "A,X,N,10,2.5,1,,,false\n",
       "in.csv:2: variable X: column 'decimals' is not an integer"},
      {"date with trailing characters", "in.jsonl",
       jsonl_record("\"name\":\"X\",\"type\":\"D\",\"value\":\"1990-01-01x\""),
       "in.jsonl:1:1: variable X: bad date '1990-01-01x'"},
      {"julian inside the calendar", "in.jsonl",
       jsonl_record("\"name\":\"X\",\"type\":\"D\",\"value\":null,\"julian\":2451545"),
       "variable X: julian inside the calendar's range: give the date itself"},
      {"null logical without cut", "in.jsonl",
       jsonl_record("\"name\":\"X\",\"type\":\"L\",\"value\":null"),
       "variable X: an L value is true or false (null only for a cut value)"},
      {"character beyond U+FFFF", "in.jsonl",
       jsonl_record("\"name\":\"X\",\"type\":\"C\",\"value\":\"a\xf0\x90\x83\xa9\""),
       "variable X: character U+100E9 is not in code page CP437"},
      {"overlong UTF-8 in csv", "in.csv",
       kCsvHead + "A,X,C,4,0,a\xc0\xaf"
                  "b,,,false\n",
       "in.csv:2: variable X: invalid UTF-8"},
      {"number beyond a double", "in.jsonl",
       jsonl_record("\"name\":\"X\",\"type\":\"N\",\"value\":1e400"),
       "variable X: field 'value' 1e400 is out of the range of a double"},
      {"csv number beyond a double", "in.csv", kCsvHead + "A,X,N,10,2,-1e400,,,false\n",
       "in.csv:2: variable X: value -1e400 is out of the range of a double"},
      {"lower-case type letter", "in.jsonl",
       jsonl_record("\"name\":\"X\",\"type\":\"c\",\"value\":\"a\""),
       "in.jsonl:1:1: variable X: type 'c': the type letters are upper case ('C')"},
      {"duplicated key", "in.jsonl",
       jsonl_record("\"name\":\"X\",\"type\":\"L\",\"value\":true,\"value\":false"),
       "variable X: duplicated key 'value'"},
      {"duplicated key of a file", "in.json", "[{\"file\":\"A\",\"file\":\"B\",\"variables\":[]}]",
       "in.json:1:14: duplicated key 'file'"},
      {"duplicated column", "in.csv", "name,type,value,type\nX,L,true,N\n",
       "in.csv:1: column 'type' twice in the header row"},
      {"two files for -o", "in.jsonl", kLine + replaced_file(kLine),
       "the input holds 2 files; -o takes one (name a folder with --directory)"},
  };
  for (const Bad& c : cases) {
    // A folder for each case keeps one case's files out of the next one's count.
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.put(c.input_name, c.input);
    // Without an output first, then with one: both rounds share the folder, so in the other order
    // the old OUT.MEM would still be there in the round that expects none.
    for (bool existing : {false, true}) {
      if (existing) dir.put("OUT.MEM", "old bytes");
      RunResult r = run_import(dir.str(), {"-o", "OUT.MEM", c.input_name});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      // rfind from position 0 can match only at the start, so this asks whether the text begins
      // with the prefix.
      EXPECT_EQ(r.err.rfind("kalvo-import: ", 0), 0u) << r.err;
      // Found anywhere in the line, so a case may give only the part that matters, such as
      // "in.json:2:" where the parser's wording is left open.
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      // The first newline is also the last character: exactly one line. An empty text would pass
      // here, with npos on both sides, but not the prefix check above.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
      EXPECT_EQ(read_bytes(dir.str() + "/OUT.MEM"), existing ? "old bytes" : "<none>");
      // The input alone is 1 entry, with the old output 2. One more would be something the failed
      // import left, such as a partly written file under another name.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                              std::filesystem::directory_iterator()),
                existing ? 2 : 1);
    }
  }
}

// What files hold is written, though a typed put would refuse it: an empty
// name (an array's elements have one), two variables of one name (told),
// and a number too small for a double (its nearest, 0).
TEST(ImportErrors, WhatFilesHoldIsWritten) {
  TempDir dir;
  // Width and decimals are left out, so the listing below also shows what they become: 1 and 0 for
  // L, 10 and 2 for N.
  dir.put("in.jsonl", jsonl_record("\"name\":\"\",\"type\":\"L\",\"value\":true") +
                          jsonl_record("\"name\":\"\",\"type\":\"L\",\"value\":false") +
                          jsonl_record("\"name\":\"X\",\"type\":\"N\",\"value\":1e-400") +
                          jsonl_record("\"name\":\"X\",\"type\":\"N\",\"value\":-2"));
  RunResult r = run_import(dir.str(), {"-o", "OUT.MEM", "in.jsonl"});
  EXPECT_EQ(r.status, 0);
  // The whole text is compared: the two variables named X are told once, the two with empty names
  // not at all.
  EXPECT_EQ(r.err,
            "kalvo-import: warning: file 'A.MEM': two variables named 'X' (each is written)\n");
  EXPECT_EQ(listing_body(dir.str(), "OUT.MEM"),
            "            L    1    0  .T.\n"
            "            L    1    0  .F.\n"
            "X           N   10    2  0.000000\n"
            "X           N   10    2  -2.000000\n");
  std::string out = read_bytes(dir.str() + "/OUT.MEM");
  // Each L variable before it takes a 32-byte header and 1 value byte, 66 in all; the third header
  // ends at 66 + 32 = 98, which is 3 * 32 + 2. The 8 bytes there are the double. A negative zero
  // would have its sign bit set and fail.
  EXPECT_EQ(out.substr(3 * 32 + 2, 8), std::string(8, '\0'));  // +0.0, not a subnormal
}

TEST(ImportErrors, MissingInputIsStatusOne) {
  TempDir dir;
  RunResult r = run_import(dir.str(), {"-o", "OUT.MEM", "nothere.jsonl"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kalvo-import: nothere.jsonl: No such file or directory\n");
}

TEST(ImportErrors, OutputThatIsTheInputIsBadUsage) {
  TempDir dir;
  dir.put("in.jsonl", kLine);
  // Both names are on the command line, so this is bad usage, status 2.
  RunResult r = run_import(dir.str(), {"-o", "in.jsonl", "in.jsonl"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the output in.jsonl is the input in.jsonl"), std::string::npos) << r.err;
  // Opening the output for writing could have emptied the input before it was read, so its bytes
  // are checked as well as the status.
  EXPECT_EQ(read_bytes(dir.str() + "/in.jsonl"), kLine);
  // Through another name of the same file too.
  ASSERT_EQ(symlink("in.jsonl", (dir.str() + "/link").c_str()), 0);
  // The two paths differ as text; only the file they lead to is the same.
  EXPECT_EQ(run_import(dir.str(), {"-o", "link", "in.jsonl"}).status, 2);
  EXPECT_EQ(read_bytes(dir.str() + "/in.jsonl"), kLine);
  // --directory: a file whose last part names the input.
  const std::string own =
      "{\"file\":\"C:/X/in.jsonl\",\"name\":\"X\",\"type\":\"L\",\"value\":true}\n";
  dir.put("in.jsonl", own);
  r = run_import(dir.str(), {"--directory", ".", "in.jsonl"});
  // Status 1, not 2: here the output's name comes from a record in the input, C:/X/in.jsonl cut to
  // its last part, and not from the command line.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the output ./in.jsonl is the input"), std::string::npos) << r.err;
  EXPECT_EQ(read_bytes(dir.str() + "/in.jsonl"), own);
}

TEST(ImportErrors, MissingOrReadOnlyFolderAndFullDisk) {
  TempDir dir;
  dir.put("in.jsonl", kLine);
  RunResult r = run_import(dir.str(), {"-o", "nothere/OUT.MEM", "in.jsonl"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kalvo-import: nothere/OUT.MEM: No such file or directory\n");
  RunResult d = run_import(dir.str(), {"--directory", "nothere", "in.jsonl"});
  EXPECT_EQ(d.status, 1);
  // The path told is the folder joined with the record's file, though it is the folder that is
  // missing.
  EXPECT_EQ(d.err, "kalvo-import: nothere/A.MEM: No such file or directory\n");

  // Readable by the unprivileged user that the read-only check runs as.
  std::filesystem::permissions(dir.path, std::filesystem::perms::all);
  dir.mkdir("ro");
  // Read and search stay allowed, write does not: the folder can be entered, but no file made in
  // it.
  chmod((dir.str() + "/ro").c_str(), 0555);
  RunOptions nobody;
  // Root passes over permission bits, so as root the import would succeed and the check would
  // fail.
  nobody.unprivileged = true;
  RunResult ro = run_import(dir.str(), {"-o", "ro/OUT.MEM", "in.jsonl"}, nobody);
  EXPECT_EQ(ro.status, 1);
  EXPECT_EQ(ro.err, "kalvo-import: ro/OUT.MEM: Permission denied\n");
  EXPECT_EQ(read_bytes(dir.str() + "/ro/OUT.MEM"), "<none>");

  // The skip returns from the test here, so the checks of the folders above have run for every
  // user.
  if (geteuid() != 0) GTEST_SKIP() << "a device node needs root";
  // A full device of the test's own, never the system's /dev/full.
  ASSERT_EQ(mknod((dir.str() + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  // The node opens like a file, and it is the writing that fails with ENOSPC. This covers an error
  // that comes after the output was opened, unlike the folder cases.
  RunResult f = run_import(dir.str(), {"-o", "full", "in.jsonl"});
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.err, "kalvo-import: full: No space left on device\n");
}

}  // namespace
}  // namespace kalvo
