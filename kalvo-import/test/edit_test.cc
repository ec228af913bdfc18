// A value edited in the jsonl or csv is what the imported file holds, and
// nothing else changes: kalvo lists exactly that change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_import.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

std::string original() {
  std::string file;
  add_numeric(file, "TOTAL", 123.45, 10, 2);
  add_character(file, "CUSTNAME", "Smith & Co", 21);
  add_date(file, "DUEDATE", 2447893);  // 1990-01-01
  add_logical(file, "ACTIVE", 1);
  file += "\x1a";
  return file;
}

// Replaces the one occurrence of from in s.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  std::size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

struct Edit {
  const char* what;
  const char* encoding;
  std::string jsonl_from, jsonl_to;  // in the jsonl
  std::string csv_from, csv_to;      // in the csv
  std::string line_from, line_to;    // in kalvo's listing
};

TEST(ImportEdit, OneEditedValueIsTheOneChangeInTheListing) {
  const Edit edits[] = {
      {"number", "CP437", "\"value\":123.45", "\"value\":-0.125", ",123.45,", ",-0.125,",
       "TOTAL       N   10    2  123.450000", "TOTAL       N   10    2  -0.125000"},
      // Ł ó d ź in CP852: 9D A2 64 AB.
      {"text CP852", "CP852", "\"value\":\"Smith & Co\"",
       "\"value\":\"\xc5\x81\xc3\xb3"
       "d\xc5\xba\"",
       ",Smith & Co,",
       ",\xc5\x81\xc3\xb3"
       "d\xc5\xba,",
       "CUSTNAME    C   20    0  Smith & Co",
       "CUSTNAME    C   20    0  \x9d\xa2"
       "d\xab"},
      // Ж у к in CP1251: C6 F3 EA.
      {"text CP1251", "CP1251", "\"value\":\"Smith & Co\"",
       "\"value\":\"\xd0\x96\xd1\x83\xd0\xba\"", ",Smith & Co,", ",\xd0\x96\xd1\x83\xd0\xba,",
       "CUSTNAME    C   20    0  Smith & Co", "CUSTNAME    C   20    0  \xc6\xf3\xea"},
      {"date", "CP437", "\"value\":\"1990-01-01\"", "\"value\":\"2024-02-29\"", ",1990-01-01,",
       ",2024-02-29,", "DUEDATE     D    8    0  01-01-1990",
       "DUEDATE     D    8    0  29-02-2024"},
  };
  for (const Edit& edit : edits) {
    for (bool csv : {false, true}) {
      SCOPED_TRACE(std::string(edit.what) + (csv ? " csv" : " jsonl"));
      TempDir dir;
      dir.put("X.MEM", original());
      std::string enc = std::string("--encoding=") + edit.encoding;
      RunResult e = run_export(dir.str(), {"--raw", csv ? "-fcsv" : "-fjsonl", enc, "X.MEM"});
      ASSERT_EQ(e.status, 0) << e.err;
      std::string text = csv ? replaced(e.out, edit.csv_from, edit.csv_to)
                             : replaced(e.out, edit.jsonl_from, edit.jsonl_to);
      dir.put("x.txt", text);
      RunResult i = run_import(dir.str(), {enc, "-o", "Y.MEM", "x.txt"});
      ASSERT_EQ(i.status, 0) << i.err;
      std::string want = replaced(listing_body(dir.str(), "X.MEM"), edit.line_from, edit.line_to);
      EXPECT_EQ(listing_body(dir.str(), "Y.MEM"), want);
      // The bytes that were not edited stay: the rest of the header, the tail.
      std::string y = read_bytes(dir.str() + "/Y.MEM");
      EXPECT_EQ(y.substr(y.size() - 1), "\x1a");
    }
  }
}

TEST(ImportEdit, UnchangedRecordsKeepTheirJunkBytes) {
  TempDir dir;
  dir.put("X.MEM", original());
  RunResult e = run_export(dir.str(), {"--raw", "-fjsonl", "X.MEM"});
  ASSERT_EQ(e.status, 0);
  dir.put("x.txt", replaced(e.out, "\"value\":123.45", "\"value\":1"));
  ASSERT_EQ(run_import(dir.str(), {"-o", "Y.MEM", "x.txt"}).status, 0);
  std::string x = original(), y = read_bytes(dir.str() + "/Y.MEM");
  ASSERT_EQ(x.size(), y.size());
  // Only the 8 value bytes of TOTAL differ.
  EXPECT_EQ(x.substr(0, 32), y.substr(0, 32));
  EXPECT_NE(x.substr(32, 8), y.substr(32, 8));
  EXPECT_EQ(x.substr(40), y.substr(40));
}

}  // namespace
}  // namespace kalvo
