// What the options that shape the records do: CSV's and TSV's delimiter,
// header and null, the choice of variables and the rounded numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_export.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

// A text with each of the separators in it, a number, a null with no text
// (an odd type), a number with none but its text and a date kept as julian.
std::string mixed_file() {
  std::string file;
  add_character(file, "TXT", "a,b;c\td\"e", 10);
  add_numeric(file, "NUM", 1.5);
  add_header(file, "ODD", 'X', 1, 0);
  add_numeric(file, "INF", 1.0 / 0.0);
  add_date(file, "OLD", 5.0);
  return file;
}

// The warning that the odd type letter of mixed_file() draws.
std::string odd_warning(int position, int offset) {
  return "kalvo-export: warning: T.MEM: variable " + std::to_string(position) + " at byte " +
         std::to_string(offset) + " has the type letter 'X'; what follows may not be variables\n";
}

TEST(ExportOptions, CsvAndTsvSeparatorsHeaderAndNull) {
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--format=tsv"},
       "file\tname\ttype\twidth\tdecimals\tvalue\ttext\tjulian\tcut\n"
       "T.MEM\tTXT\tC\t9\t0\t\"a,b;c\td\"\"e\"\t\t\tfalse\n"
       "T.MEM\tNUM\tN\t10\t2\t1.5\t\t\tfalse\n"
       "T.MEM\tODD\tX\t1\t0\t\t\t\tfalse\n"
       "T.MEM\tINF\tN\t10\t2\t\tinf\t\tfalse\n"
       "T.MEM\tOLD\tD\t8\t0\t\t\t5\tfalse\n"},
      {{"--format=csv", "--delimiter=;", "--no-header", "--null=\\N"},
       "T.MEM;TXT;C;9;0;\"a,b;c\td\"\"e\";\\N;\\N;false\n"
       "T.MEM;NUM;N;10;2;1.5;\\N;\\N;false\n"
       "T.MEM;ODD;X;1;0;\\N;\\N;\\N;false\n"
       "T.MEM;INF;N;10;2;\\N;inf;\\N;false\n"
       "T.MEM;OLD;D;8;0;\\N;\\N;5;false\n"},
      // A --delimiter wins over the tab of tsv, before it or after it; a
      // null text that holds the separator is quoted.
      {{"--delimiter=|", "--format=tsv", "--no-header", "--null=a|\"b"},
       "T.MEM|TXT|C|9|0|\"a,b;c\td\"\"e\"|\"a|\"\"b\"|\"a|\"\"b\"|false\n"
       "T.MEM|NUM|N|10|2|1.5|\"a|\"\"b\"|\"a|\"\"b\"|false\n"
       "T.MEM|ODD|X|1|0|\"a|\"\"b\"|\"a|\"\"b\"|\"a|\"\"b\"|false\n"
       "T.MEM|INF|N|10|2|\"a|\"\"b\"|inf|\"a|\"\"b\"|false\n"
       "T.MEM|OLD|D|8|0|\"a|\"\"b\"|\"a|\"\"b\"|5|false\n"},
  };
  for (const auto& c : cases) {
    std::string out = export_memfile(mixed_file(), c.args, odd_warning(3, 82));
    EXPECT_EQ(out, c.out) << c.args[0] << " " << c.args[1];
  }
}

// The longest null text, each byte an invalid one that becomes U+FFFD (3
// bytes), in every null field of rows with the longest texts kept in a
// record's room and longer ones.
TEST(ExportOptions, LongestNullTextFitsEveryRow) {
  std::string file;
  add_header(file, "ODD", 'X', 1, 0);
  add_character(file, "C1024", std::string(1024, '\xdb'), 1025);
  add_character(file, "C5000", std::string(5000, '\xdb'), 5001);
  std::string null;
  for (int i = 0; i < 40; ++i) null += "\xef\xbf\xbd";
  std::string block;  // CP437 0xDB, the full block
  for (int i = 0; i < 1024; ++i) block += "\xe2\x96\x88";
  std::string long_block;
  for (int i = 0; i < 5000; ++i) long_block += "\xe2\x96\x88";
  EXPECT_EQ(export_memfile(file, {"-f", "csv", "--no-header", "--null=" + std::string(40, '\xff')},
                           odd_warning(1, 0)),
            "T.MEM,ODD,X,1,0," + null + "," + null + "," + null + ",false\n" +
                "T.MEM,C1024,C,0,4," + block + "," + null + "," + null + ",false\n" +
                "T.MEM,C5000,C,136,19," + long_block + "," + null + "," + null + ",false\n");
}

// Letters match without regard to ASCII case, as in file names; the name
// is matched in UTF-8.
TEST(ExportOptions, VariablesMatchTheirNamesAsFileNamesMatch) {
  std::string file;
  for (const char* name : {"TOTAL", "TAX", "CUSTNAME", "T", "T_2", "\x8eRGER"})
    add_logical(file, name, 1);
  const struct {
    std::string patterns;
    std::string positions;  // of the variables exported
  } cases[] = {
      {"TOTAL", "1"},     {"total", "1"},        {"t*", "1 2 4 5"},       {"T?X", "2"},
      {"?", "4"},         {"*NAME,tax", "2 3"},  {"*", "1 2 3 4 5 6"},    {"NOSUCH", ""},
      {"\xc3\x84*", "6"}, {"\xc3\x84rger", "6"}, {"T*,TOTAL", "1 2 4 5"}, {"T_?", "5"},
  };
  const std::vector<std::string> names = {"TOTAL", "TAX", "CUSTNAME", "T", "T_2", "\xc3\x84RGER"};
  for (const auto& c : cases) {
    std::vector<std::string> got, want;
    // Patterns that choose nothing draw a warning.
    std::string warning =
        c.positions.empty() ? "kalvo-export: warning: --variables matched no variable\n" : "";
    for (const auto& r :
         parse_jsonl(export_memfile(file, {"-f", "jsonl", "--variables=" + c.patterns}, warning)))
      got.push_back(r["name"]);
    for (std::size_t i = 0; i < c.positions.size(); i += 2)
      want.push_back(names[static_cast<std::size_t>(c.positions[i] - '1')]);
    EXPECT_EQ(got, want) << c.patterns;
  }
  // The SQL keeps each variable's position in its file.
  std::string sql = export_memfile(file, {"-f", "sql", "--variables=CUST*"});
  EXPECT_NE(sql.find("('T.MEM', 3, 'CUSTNAME'"), std::string::npos) << sql;
}

// A file over 1 MiB (what several processors may share out) with
// --variables: the JSON parses and the SQL loads, whether some variables
// are chosen or none.
TEST(ExportOptions, VariablesOfABigFileGiveValidJsonAndSql) {
  std::string file;
  for (int i = 0; i < 40000; ++i) add_numeric(file, i % 1000 == 0 ? "PICK" : "SKIP", i);
  ASSERT_GT(file.size(), 1u << 20);
  TempDir dir;
  dir.put("BIG.MEM", file);
  for (std::string pattern : {"PICK", "NONE"}) {
    std::size_t want = pattern == "PICK" ? 40 : 0;
    RunResult json = run_export(dir.str(), {"--variables=" + pattern, "big"});
    EXPECT_EQ(json.status, 0) << json.err;
    nlohmann::json doc = nlohmann::json::parse(json.out);
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0]["variables"].size(), want) << pattern;
    RunOptions to_file;
    to_file.stdout_to = StdoutTo::kFile;
    to_file.stdout_file = "big.sql";
    RunResult sql = run_export(dir.str(), {"-f", "sql", "--variables=" + pattern, "big"}, to_file);
    EXPECT_EQ(sql.status, 0) << sql.err;
    RunResult loaded = run_program(
        {"/usr/bin/sqlite3", ":memory:", "-cmd", ".read big.sql", "SELECT count(*) FROM memvars"},
        dir.str());
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out, std::to_string(want) + "\n") << pattern << loaded.err;
  }
}

// Of several --format options the last decides, tsv's tab too; the SQL
// dialect is read without regard to case, as the format is.
TEST(ExportOptions, TheLastFormatWinsAndDialectsTakeAnyCase) {
  std::string file;
  add_logical(file, "A", 1);
  const std::string csv = "file,name,type,width,decimals,value,text,julian,cut\n";
  const std::string tsv = "file\tname\ttype\twidth\tdecimals\tvalue\ttext\tjulian\tcut\n";
  EXPECT_EQ(split_lines(export_memfile(file, {"-f", "tsv", "-f", "csv"}))[0] + "\n", csv);
  EXPECT_EQ(split_lines(export_memfile(file, {"-f", "csv", "-f", "tsv"}))[0] + "\n", tsv);
  EXPECT_EQ(split_lines(export_memfile(file, {"-f", "tsv", "-f", "json", "-f", "csv"}))[0] + "\n",
            csv);
  EXPECT_EQ(export_memfile(file, {"-f", "sql", "--sql-dialect=MySQL"}),
            export_memfile(file, {"-f", "sql", "--sql-dialect=mysql"}));
  EXPECT_EQ(export_memfile(file, {"-f", "sql", "--sql-dialect=PostgreSQL"}),
            export_memfile(file, {"-f", "sql", "--sql-dialect=postgresql"}));
  EXPECT_NE(export_memfile(file, {"-f", "sql", "--sql-dialect=MYSQL"}),
            export_memfile(file, {"-f", "sql"}));
}

TEST(ExportOptions, RoundGivesTheListingsFigureToItsDecimals) {
  const struct {
    double value;
    int decimals;
    std::string text;
  } cases[] = {
      {57498697.650000006, 2, "57498697.65"},  // the figure shown, not the double stored
      {9.995, 2, "10"},                        // a carry through every digit
      {99.96, 1, "100"},
      {2.5, 0, "3"},  // half away from zero
      {-2.5, 0, "-3"},
      {1.005, 2, "1.01"},          // the listing shows 1.005000
      {0.1234565, 6, "0.123457"},  // the listing's own six
      {0.1234565, 9, "0.123457"},  // no more decimals than the listing has
      {-0.004, 2, "0"},            // a rounded zero has no sign
      {1e23, 2, "1e+23"},          // the listing's 99999999999999990000000.000000
      {123.0, 2, "123"},
  };
  for (const auto& c : cases) {
    std::string file;
    add_numeric(file, "N", c.value, 10, static_cast<std::uint8_t>(c.decimals));
    std::string json = export_memfile(file, {"-f", "jsonl", "--round"});
    EXPECT_NE(json.find("\"value\":" + c.text + "}"), std::string::npos) << c.value << json;
    std::string csv = export_memfile(file, {"-f", "csv", "--round", "--no-header"});
    EXPECT_EQ(csv, "T.MEM,N,N,10," + std::to_string(c.decimals) + "," + c.text + ",,,false\n")
        << c.value;
    std::string sql = export_memfile(file, {"-f", "sql", "--round"});
    EXPECT_NE(sql.find(", NULL, " + c.text + ", NULL,"), std::string::npos) << c.value << sql;
  }
  // Without --round, the stored double.
  std::string file;
  add_numeric(file, "N", 57498697.650000006);
  EXPECT_NE(export_memfile(file, {"-f", "jsonl"}).find("\"value\":57498697.650000006}"),
            std::string::npos);
}

}  // namespace
}  // namespace kalvo
