// --raw: every record carries its stored header and value bytes, and every
// file its tail, in lower-case hex, in json, jsonl and csv alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_export.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

// Two digits per byte, high half first, so 0x1a gives "1a". The loop variable is an unsigned char
// because a plain char may be signed, and a byte of 0x80 or more would then give a negative index
// into digits.
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string h;
  for (unsigned char c : bytes) {
    h += digits[c >> 4];
    h += digits[c & 15];
  }
  return h;
}

// A text with bytes after its NUL, a number, an odd type, then a tail.
std::string file_with_tail() {
  std::string file;
  // The length 7 is passed because the literal would otherwise end at its NUL and lose "junk".
  add_character(file, "TXT", std::string("ab\0junk", 7), 8);
  add_numeric(file, "NUM", 1.5);
  // A header alone, with no value bytes after it, so the 0x1a appended next is left over as the
  // tail.
  add_header(file, "ODD", 'X', 3, 1);
  file += "\x1a";
  return file;
}

// The odd type letter's warning, on standard error.
const char kOddWarning[] =
    "kalvo-export: warning: T.MEM: variable 3 at byte 80 has the type letter 'X'; what follows may "
    "not be variables\n";

TEST(ExportRaw, HeaderRawAndTailAreTheStoredBytesInEveryFormat) {
  std::string file = file_with_tail();
  // Offsets follow from 32-byte headers and 8-byte values: TXT at 0 and 32, NUM at 40 and 72, ODD
  // at 80. ODD's header ends at 112, where the tail starts.
  std::string h1 = hex(file.substr(0, 32)), v1 = hex(file.substr(32, 8));
  std::string h2 = hex(file.substr(40, 32)), v2 = hex(file.substr(72, 8));
  std::string h3 = hex(file.substr(80, 32));
  // Checked against a literal, so that a mistake in hex or in the offsets cannot agree with itself
  // below. The last 00 fills the eighth byte of the value's room.
  EXPECT_EQ(v1, "6162006a756e6b00");

  nlohmann::json doc = nlohmann::json::parse(export_memfile(file, {"--raw"}, kOddWarning));
  const nlohmann::json& vars = doc[0]["variables"];
  ASSERT_EQ(vars.size(), 3u);
  EXPECT_EQ(vars[0]["header"], h1);
  EXPECT_EQ(vars[0]["raw"], v1);
  EXPECT_EQ(vars[1]["raw"], v2);
  EXPECT_EQ(vars[2]["header"], h3);
  EXPECT_EQ(vars[2]["raw"], "");
  EXPECT_EQ(doc[0]["tail"], "1a");

  std::vector<nlohmann::json> lines =
      parse_jsonl(export_memfile(file, {"--raw", "-fjsonl"}, kOddWarning));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["header"], h2);
  // With one record per line there is no file object to hold the tail, so the file's last record
  // carries it and the earlier ones lack the key altogether.
  EXPECT_FALSE(lines[0].contains("tail"));
  EXPECT_FALSE(lines[1].contains("tail"));
  EXPECT_EQ(lines[2]["tail"], "1a");

  std::vector<std::string> rows =
      split_lines(export_memfile(file, {"--raw", "-fcsv"}, kOddWarning));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            "file,name,type,width,decimals,value,text,julian,cut,header,raw,encoding,tail");
  // The width 7 is the room of 8 less the NUL. The value stops at the first NUL while raw keeps
  // the bytes behind it, and the closing comma is the empty tail column.
  EXPECT_EQ(rows[1], "T.MEM,TXT,C,7,0,ab,,,false," + h1 + "," + v1 + ",CP437,");
  EXPECT_EQ(rows[3], "T.MEM,ODD,X,3,1,,,,false," + h3 + ",,CP437,1a");
}

// The raw columns of the header row and of each row are separated as the
// others are, by the chosen delimiter or tsv's tab.
TEST(ExportRaw, RawColumnsTakeTheChosenSeparator) {
  std::string file = file_with_tail();
  std::string h1 = hex(file.substr(0, 32)), v1 = hex(file.substr(32, 8));
  const struct {
    std::vector<std::string> args;
    char sep;
  } cases[] = {
      {{"-fcsv", "--delimiter=;"}, ';'}, {{"-ftsv"}, '\t'}, {{"-ftsv", "--delimiter=|"}, '|'}};
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--raw");
    std::vector<std::string> rows = split_lines(export_memfile(file, args, kOddWarning));
    ASSERT_EQ(rows.size(), 4u);
    std::string want_header =
        "file,name,type,width,decimals,value,text,julian,cut,header,raw,encoding,tail";
    std::string want_row = "T.MEM,TXT,C,7,0,ab,,,false," + h1 + "," + v1 + ",CP437,";
    // Swapping every comma works only because no field in these two rows contains one.
    for (std::string* s : {&want_header, &want_row})
      for (char& ch : *s)
        if (ch == ',') ch = c.sep;
    EXPECT_EQ(rows[0], want_header) << c.sep;
    EXPECT_EQ(rows[1], want_row) << c.sep;
  }
}

TEST(ExportRaw, CutValueKeepsItsBytesAndLeavesTheTailEmpty) {
  std::string file;
  add_numeric(file, "CUT", 2.0);
  // The header and 3 of the number's 8 bytes remain: raw must show those 3 as six digits, and they
  // must not be taken for a tail.
  file.resize(32 + 3);
  std::vector<nlohmann::json> lines = parse_jsonl(export_memfile(file, {"--raw", "-fjsonl"}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["raw"], hex(file.substr(32)));
  EXPECT_EQ(lines[0]["tail"], "");
  nlohmann::json doc = nlohmann::json::parse(export_memfile(file, {"--raw"}));
  EXPECT_EQ(doc[0]["tail"], "");
}

TEST(ExportRaw, TailOfEachFileOnItsOwnLastRecord) {
  TempDir dir;
  std::string a, b;
  add_logical(a, "A", 1);
  a += "\x1a";
  add_logical(b, "B1", 0);
  add_logical(b, "B2", 1);
  dir.put("A.MEM", a);
  dir.put("B.MEM", b);
  RunResult r = run_export(dir.str(), {"--raw", "--format=jsonl", "a", "b"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<nlohmann::json> lines = parse_jsonl(r.out);
  ASSERT_EQ(lines.size(), 3u);
  // A.MEM has a single record, which is therefore also its last. B.MEM ends without extra bytes,
  // so B2 has an empty tail, where B1 has no such key.
  EXPECT_EQ(lines[0]["tail"], "1a");
  EXPECT_FALSE(lines[1].contains("tail"));
  EXPECT_EQ(lines[2]["tail"], "");
}

TEST(ExportRaw, SqlAndRoundAreRefused) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--raw", "--format=sql", "x"},
                                        std::vector<std::string>{"--raw", "--round", "x"}}) {
    RunResult r = run_export(".", args);
    // Status 2 and a message naming --raw show that the options were refused, not that x could not
    // be opened.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--raw"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace kalvo
