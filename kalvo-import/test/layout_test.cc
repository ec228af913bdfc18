// Nothing changed silently: the stored layout kept unless an edit cannot
// keep it, files without variables given back, and texts decoded with the
// code page the export names.
#include <gtest/gtest.h>

#include <string>

#include "memfile_builder.h"
#include "run_import.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  std::size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// kalvo's listing line of CUSTNAME after the export's record (jsonl or
// csv, --raw or not) was edited from `from` to `to`.
std::string edited_line(bool raw, bool csv, const std::string& from, const std::string& to) {
  TempDir dir;
  dir.put("X.MEM", example_sample());
  std::vector<std::string> args = {csv ? "-fcsv" : "-fjsonl", "X.MEM"};
  if (raw) args.insert(args.begin(), "--raw");
  RunResult e = run_export(dir.str(), args);
  EXPECT_EQ(e.status, 0) << e.err;
  dir.put("x.txt", replaced(e.out, from, to));
  RunResult i = run_import(dir.str(), {"-o", "Y.MEM", "x.txt"});
  EXPECT_EQ(i.status, 0) << i.err;
  std::string body = listing_body(dir.str(), "Y.MEM");
  std::size_t at = body.find("CUSTNAME");
  return at == std::string::npos ? body : body.substr(at, body.find('\n', at) - at);
}

TEST(ImportLayout, EditsKeepTheWidthUnlessTheyCannot) {
  const std::string name = "CUSTNAME    C   ";
  const struct {
    const char* what;
    std::string jsonl_from, jsonl_to, csv_from, csv_to, line;
  } cases[] = {
      {"shorter text keeps its width", "\"Smith & Co\"", "\"Smith\"", ",Smith & Co,", ",Smith,",
       name + "20    0  Smith"},
      {"edited width is written", "\"width\":20", "\"width\":30", ",20,0,", ",30,0,",
       name + "30    0  Smith & Co"},
      {"edited decimals are written", "\"decimals\":0,\"value\":\"Smith",
       "\"decimals\":1,\"value\":\"Smith", ",20,0,", ",20,1,", name + "20    1  Smith & Co"},
      {"longer text grows it", "\"Smith & Co\"", "\"Smith & Company Limited\"", ",Smith & Co,",
       ",Smith & Company Limited,", name + "23    0  Smith & Company Limited"},
  };
  for (const auto& c : cases) {
    for (bool raw : {false, true}) {
      for (bool csv : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (raw ? " raw" : "") + (csv ? " csv" : " jsonl"));
        EXPECT_EQ(
            edited_line(raw, csv, csv ? c.csv_from : c.jsonl_from, csv ? c.csv_to : c.jsonl_to),
            c.line);
      }
    }
  }
}

// Beside raw bytes: a name edited shorter is the new name, a character
// after 7 ASCII bytes is encoded (not copied as UTF-8).
TEST(ImportLayout, EditsBesideRawBytesAreWritten) {
  TempDir dir;
  dir.put("X.MEM", example_sample());
  RunResult e = run_export(dir.str(), {"--raw", "-fjsonl", "X.MEM"});
  ASSERT_EQ(e.status, 0) << e.err;
  std::string text = replaced(e.out, "\"name\":\"CUSTNAME\"", "\"name\":\"CUST\"");
  dir.put("x.txt", replaced(text, "\"Smith & Co\"", "\"Smith &\xc3\xa9\""));  // é
  RunResult i = run_import(dir.str(), {"-o", "Y.MEM", "x.txt"});
  ASSERT_EQ(i.status, 0) << i.err;
  std::string body = listing_body(dir.str(), "Y.MEM");
  EXPECT_NE(body.find("CUST        C   20    0  Smith &\x82\n"), std::string::npos) << body;
}

// Files without variables (empty, or only a tail) among others, through
// every format and --directory: each comes back byte for byte.
TEST(ImportLayout, FilesWithoutVariablesComeBackUnderAFolder) {
  const std::string files[][2] = {
      {"A.MEM", example_sample()}, {"EMPTY.MEM", ""}, {"EOF.MEM", "\x1a"}, {"B.MEM", "AB\x1a"}};
  for (const char* format : {"json", "jsonl", "csv"}) {
    SCOPED_TRACE(format);
    TempDir dir;
    std::vector<std::string> args = {"--raw", std::string("-f") + format};
    for (const auto& f : files) {
      dir.put(f[0], f[1]);
      args.push_back(f[0]);
    }
    RunResult e = run_export(dir.str(), args);
    ASSERT_EQ(e.status, 0) << e.err;
    dir.put("x.txt", e.out);
    dir.mkdir("out");
    RunResult i = run_import(dir.str(), {"--directory", "out", "x.txt"});
    ASSERT_EQ(i.status, 0) << i.err;
    for (const auto& f : files) EXPECT_EQ(read_bytes(dir.str() + "/out/" + f[0]), f[1]) << f[0];
  }
}

// --raw says which code page its texts were decoded with: the import takes
// it, refuses another -e as bad usage, and accepts another name of it.
TEST(ImportLayout, RawTextsAreEncodedWithTheExportsCodePage) {
  std::string file;
  add_character(file, "T", "caf\x82 \x9b\xe1", 8);  // é ø ß in CP850
  file += "\x1a";
  for (const char* format : {"json", "jsonl", "csv"}) {
    SCOPED_TRACE(format);
    TempDir dir;
    dir.put("X.MEM", file);
    RunResult e =
        run_export(dir.str(), {"--raw", std::string("-f") + format, "-e", "cp850", "X.MEM"});
    ASSERT_EQ(e.status, 0) << e.err;
    // An edit beside it: the edited text is encoded with CP850 too.
    dir.put("x.txt", e.out);
    RunResult i = run_import(dir.str(), {"-o", "Y.MEM", "x.txt"});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_TRUE(read_bytes(dir.str() + "/Y.MEM") == file);
    i = run_import(dir.str(), {"-e", "CP850", "-o", "Z.MEM", "x.txt"});
    EXPECT_EQ(i.status, 0) << i.err;
    EXPECT_TRUE(read_bytes(dir.str() + "/Z.MEM") == file);
    dir.put("Y.MEM", "old bytes");
    i = run_import(dir.str(), {"-e", "ISO-8859-1", "-o", "Y.MEM", "x.txt"});
    EXPECT_EQ(i.status, 2);
    EXPECT_NE(i.err.find("code page cp850, not ISO-8859-1"), std::string::npos) << i.err;
    EXPECT_EQ(read_bytes(dir.str() + "/Y.MEM"), "old bytes");
    dir.put("x.txt", replaced(e.out, "caf\xc3\xa9", "\xc3\xa9t\xc3\xa9"));
    i = run_import(dir.str(), {"-o", "Y.MEM", "x.txt"});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_NE(read_bytes(dir.str() + "/Y.MEM").find("\x82t\x82 \x9b\xe1"), std::string::npos);
  }
}

}  // namespace
}  // namespace kalvo
