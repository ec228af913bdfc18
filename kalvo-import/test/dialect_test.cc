// Every dialect of the export reads back with the twin options, and what
// spreadsheets and pandas write after reading it is read too.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_import.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

// A file whose csv needs quoting and holds nulls (NaN's empty value, the
// julian's and the text's fields).
std::string dialect_file() {
  std::string f = example_alltypes();
  add_character(f, "Q", "a;b|c\td,\"e\"", 20);
  add_character(f, "NULLTEXT", "NULL", 4);
  add_numeric(f, "NAN", std::numeric_limits<double>::quiet_NaN());
  add_date(f, "FAR", 9e6);
  return f + "\x1a";
}

TEST(ImportDialect, EveryExportDialectReadsBackWithItsTwinOptions) {
  const std::vector<std::string> dialects[] = {
      {"-fcsv", "--delimiter=;"},
      {"-fcsv", "--no-header"},
      {"-fcsv", "--null=NULL"},
      {"-ftsv"},
      {"-ftsv", "--no-header", "--null=\\N"},
      {"-fcsv", "--delimiter=|", "--no-header", "--null=-"},
  };
  const std::string original = dialect_file();
  for (const auto& d : dialects) {
    for (bool raw : {true, false}) {
      std::string what;
      for (const std::string& w : d) what += w + " ";
      SCOPED_TRACE(what + (raw ? "--raw" : ""));
      TempDir dir;
      dir.put("X.MEM", original);
      std::vector<std::string> args = d;
      if (raw) args.push_back("--raw");
      args.push_back("X.MEM");
      RunResult e = run_export(dir.str(), args);
      ASSERT_EQ(e.status, 0) << e.err;
      dir.put("x.txt", e.out);
      args = d;
      for (const char* w : {"-o", "Y.MEM", "x.txt"}) args.push_back(w);
      RunResult i = run_import(dir.str(), args);
      ASSERT_EQ(i.status, 0) << i.err;
      expect_came_back(dir, raw, original);
    }
  }
}

TEST(ImportDialect, ByteOrderMarkBeforeAnyFormat) {
  for (const char* format : {"json", "jsonl", "csv"}) {
    SCOPED_TRACE(format);
    TempDir dir;
    dir.put("X.MEM", example_sample());
    RunResult e = run_export(dir.str(), {"--raw", std::string("-f") + format, "X.MEM"});
    ASSERT_EQ(e.status, 0) << e.err;
    dir.put("x.txt", "\xef\xbb\xbf" + e.out);
    RunResult i = run_import(dir.str(), {"-o", "Y.MEM", "x.txt"});  // the format told after it
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_TRUE(read_bytes(dir.str() + "/Y.MEM") == example_sample());
  }
}

// A spreadsheet's or pandas' csv after reading the export's: booleans in
// their spellings, integers as floats once a column has an empty field.
TEST(ImportDialect, SpreadsheetSpellingsReadAsTheExportsOwn) {
  const std::string head = "file,name,type,width,decimals,value,text,julian,cut\n";
  const std::string want =
      "A           L    1    0  .T.\n"
      "B           L    1    0  .F.\n"
      "C           L    1    0  .T.\n"
      "D           L    1    0  .F.\n"
      "E           L    1    0  .T.\n"
      "N           N   10    2  1.500000\n";
  TempDir dir;
  dir.put("x.csv", head +
                       "F,A,L,1,0,True,,,False\n"
                       "F,B,L,1.0,0.0,FALSE,,,FALSE\n"
                       "F,C,L,1,0,.T.,,,.F.\n"
                       "F,D,L,1,0,.F.,,,false\n"
                       "F,E,L,1,0,TRUE,,,\n"
                       "F,N,N,10.0,2,1.5,,,False\n");
  RunResult i = run_import(dir.str(), {"-o", "Y.MEM", "x.csv"});
  ASSERT_EQ(i.status, 0) << i.err;
  EXPECT_EQ(listing_body(dir.str(), "Y.MEM"), want);
}

}  // namespace
}  // namespace kalvo
