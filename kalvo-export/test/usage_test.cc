// The command line: bad usage, --help and --version.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "memfile_builder.h"
#include "options.h"
#include "run_export.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

// The names directly in dir, without their paths. A directory iterator gives no fixed order, so
// they are sorted to let a test compare the whole list.
std::vector<std::string> dir_entries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The message expected for a refused --delimiter value. d goes in just as it was given, so the
// newline case expects a line break between the quotes, and the two-byte case its raw bytes.
std::string bad_delimiter(const std::string& d) {
  return "invalid delimiter '" + d + "' (one ASCII character, not a letter, digit, '.', '-', " +
         "'+' or '\"')";
}

// Each case: exit 2, one line naming the problem, the short usage, all on
// standard error; nothing on standard output and no --output file, though
// a good file is named too.
TEST(Usage, BadUsageTable) {
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{"--frobnicate", "a"}, "unrecognized option '--frobnicate'"},
      {{"-x", "a"}, "invalid option -- 'x'"},
      {{"--format=xml", "a"}, "unknown format 'xml' (json, jsonl, csv, tsv or sql)"},
      {{"-f", "JSONX", "a"}, "unknown format 'JSONX' (json, jsonl, csv, tsv or sql)"},
      {{"--format"}, "option '--format' requires an argument"},
      {{"--encoding=NO-SUCH-PAGE", "a"}, "cannot convert from code page 'NO-SUCH-PAGE'"},
      {{"--encoding=UTF-8", "a"}, "'UTF-8' is not a single-byte code page"},
      {{"--table=x;DROP", "a"},
       "invalid table name 'x;DROP' (1 to 63 letters, digits and underscores, not starting with a "
       "digit)"},
      {{"--table=1abc", "a"},
       "invalid table name '1abc' (1 to 63 letters, digits and underscores, not starting with a "
       "digit)"},
      {{"--table=" + std::string(64, 'x'), "a"},
       "invalid table name '" + std::string(64, 'x') +
           "' (1 to 63 letters, digits and underscores, not starting with a digit)"},
      {{"--help=yes", "a"}, "option '--help' doesn't allow an argument"},
      {{"--delimiter=ab", "a"}, bad_delimiter("ab")},
      {{"--delimiter=", "a"}, bad_delimiter("")},
      {{"--delimiter=\"", "a"}, bad_delimiter("\"")},
      {{"--delimiter=.", "a"}, bad_delimiter(".")},
      {{"--delimiter=x", "a"}, bad_delimiter("x")},
      {{"--delimiter=7", "a"}, bad_delimiter("7")},
      {{"--delimiter=\n", "a"}, bad_delimiter("\n")},
      {{"--delimiter=\r", "a"}, bad_delimiter("\r")},
      {{"--delimiter=-", "a"}, bad_delimiter("-")},
      {{"--delimiter=+", "a"}, bad_delimiter("+")},
      {{"--delimiter=\xc3\xa9", "a"}, bad_delimiter("\xc3\xa9")},
      {{"--null=" + std::string(41, 'n'), "a"}, "the --null text is over 40 bytes"},
      {{"--variables=A,,B", "a"}, "empty variable name pattern in 'A,,B'"},
      {{"--variables=", "a"}, "empty variable name pattern in ''"},
      {{"--sql-dialect=oracle", "a"},
       "unknown SQL dialect 'oracle' (standard, mysql or postgresql)"},
      {{"--sql-dialect=postgres", "a"},
       "unknown SQL dialect 'postgres' (standard, mysql or postgresql)"},
      {{"-f", "sql", "--raw", "a"}, "--raw is for json, jsonl, csv and tsv"},
      {{"--drop-table", "--no-create", "a"},
       "--drop-table and --no-create together leave no table for the rows"},
      {{"--no", "a"}, "option '--no' is ambiguous"},
      {{"--round=2", "a"}, "option '--round' doesn't allow an argument"},
      {{"--null"}, "option '--null' requires an argument"},
      {{"--encoding=", "a"}, "empty code page name"},
      {{"-o", "", "a"}, "empty output file name"},
      {{}, "no file named"},
      {{"--format=csv"}, "no file named"},
      {{"--", "--format=csv", "a"}, ""},  // after "--" all are files: not bad usage
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string file;
    testing::add_logical(file, "L", 1);
    dir.put("A.MEM", file);
    std::vector<std::string> args = {"--output=out.json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_export(dir.str(), args);
    if (c.problem.empty()) {
      EXPECT_EQ(r.status, 1) << args[1];  // --format=csv is a missing file
      continue;
    }
    EXPECT_EQ(r.status, 2) << c.problem;
    EXPECT_EQ(r.err, "kalvo-export: " + c.problem + "\n" + kShortUsage);
    EXPECT_EQ(r.out, "") << c.problem;
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"A.MEM"}) << c.problem;
  }
}

// Every spelling of the options means the same: long with = or with the
// value as the next word, abbreviated, short with the value joined or next
// (the last word too), options after the file, and the last of a repeated
// option.
TEST(Usage, EverySpellingOfTheOptionsAgrees) {
  TempDir dir;
  std::string file;
  // One byte of text and its NUL, so the SQL row below shows the width as 1.
  testing::add_character(file, "T", "\x8e", 2);  // CP850: A with diaeresis
  dir.put("A.MEM", file);
  const std::vector<std::vector<std::string>> spellings = {
      {"--format=sql", "--encoding=CP850", "--table=t", "a"},
      {"--format", "sql", "--encoding", "CP850", "--table", "t", "a"},
      {"--fo=sql", "--enc", "CP850", "--ta=t", "a"},
      {"-fsql", "-eCP850", "-tt", "a"},
      {"-f", "sql", "-e", "CP850", "-t", "t", "a"},
      {"a", "-e", "CP850", "-t", "t", "-f", "sql"},
      {"-f", "json", "--table=x", "-f", "sql", "-e", "CP437", "-e", "CP850", "-t", "t", "a"},
      {"--format=SQL", "--encoding=CP850", "--table=t", "a"},  // any case
      {"-fSql", "-eCP850", "-tt", "a"},
  };
  RunResult first = run_export(dir.str(), spellings[0]);
  ASSERT_EQ(first.status, 0) << first.err;
  // The first spelling's output is checked against a known row, since the loop below only compares
  // the runs with each other and would pass if all of them were wrong alike. Byte 0x8e must come
  // out as U+00C4, in UTF-8 the bytes c3 84.
  EXPECT_NE(first.out.find("INSERT INTO \"t\" VALUES\n('A.MEM', 1, 'T', 'C', 1, 0, '\xc3\x84'"),
            std::string::npos)
      << first.out;
  // In the spelling that repeats options, json, table x and CP437 are each given before the value
  // that must win; if the first one counted, the output would differ in its format or its table
  // name.
  for (const auto& args : spellings) {
    RunResult r = run_export(dir.str(), args);
    EXPECT_EQ(r.status, 0) << args[0] << " " << r.err;
    EXPECT_EQ(r.out, first.out) << args[0] << " " << args[1];
  }
}

// An option that shapes only some formats, given with another: a warning
// naming it, and the output is what it is without it. The sql options with
// sql and the csv options with csv and tsv draw none.
TEST(Usage, OptionsWithoutEffectAreWarnedOf) {
  TempDir dir;
  std::string file;
  testing::add_logical(file, "L", 1);
  testing::add_header(file, "ODD", 'X', 1, 0);
  dir.put("A.MEM", file);
  const std::string kCsvOnly = " has no effect: it is for the csv and tsv formats\n";
  const std::string kSqlOnly = " has no effect: it is for the sql format\n";
  const struct {
    std::string option;
    bool sql;  // for sql alone, else for csv and tsv alone
    std::string warning;
  } cases[] = {
      {"--delimiter=;", false, "--delimiter" + kCsvOnly},
      {"--no-header", false, "--no-header" + kCsvOnly},
      {"--null=NA", false, "--null" + kCsvOnly},
      {"--table=t", true, "--table has no effect: only the sql format has a table\n"},
      {"--no-create", true, "--no-create" + kSqlOnly},
      {"--drop-table", true, "--drop-table" + kSqlOnly},
      {"--sql-dialect=mysql", true, "--sql-dialect" + kSqlOnly},
  };
  const std::string odd =
      "kalvo-export: warning: A.MEM: variable 2 at byte 33 has the type letter 'X'; what follows "
      "may not be variables\n";
  for (const auto& c : cases) {
    for (std::string format : {"json", "jsonl", "csv", "TSV", "sql"}) {
      bool applies = c.sql ? format == "sql" : format == "csv" || format == "TSV";
      RunResult plain = run_export(dir.str(), {"-f", format, "a"});
      RunResult with = run_export(dir.str(), {"-f", format, c.option, "a"});
      EXPECT_EQ(with.status, 0) << c.option << " " << format;
      EXPECT_EQ(with.err, applies ? odd : "kalvo-export: warning: " + c.warning + odd)
          << c.option << " " << format;
      if (!applies) {
        EXPECT_EQ(with.out, plain.out) << c.option << " " << format;
      }
    }
  }
  // Bad usage is told alone.
  RunResult r = run_export(dir.str(), {"-t", "x", "-e", "NO-SUCH-PAGE", "a"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

// The new long options, abbreviated as far as they stay unambiguous.
TEST(Usage, LongOptionsTakeTheirAbbreviations) {
  TempDir dir;
  std::string file;
  // 1.25 is exact in binary and lies halfway between 1.2 and 1.3, so with one decimal it shows
  // which way --round goes. L is there to be left out by --variables=N*.
  testing::add_numeric(file, "NUM", 1.25, 10, 1);
  testing::add_logical(file, "L", 1);
  dir.put("A.MEM", file);
  // Each group holds the same command line twice, first in full and then abbreviated. "--no-h" and
  // "--no-c" are about as short as these can be, since "--no" alone is ambiguous. A new option
  // that shares one of these beginnings would break the abbreviation used here.
  const std::vector<std::vector<std::string>> spellings[] = {
      {{"--format=csv", "--delimiter=;", "--no-header", "--null=NA", "--variables=N*", "--round",
        "a"},
       {"--fo=csv", "--del", ";", "--no-h", "--nu=NA", "--var=N*", "--ro", "a"}},
      {{"--format=sql", "--drop-table", "--sql-dialect=mysql", "a"},
       {"-fsql", "--dr", "--sq", "mysql", "a"}},
      {{"--format=sql", "--no-create", "a"}, {"-f", "sql", "--no-c", "a"}},
      {{"--format=sql", "--sql-dialect=postgresql", "--drop-table", "a"},
       {"-fsql", "--sq", "postgresql", "--dr", "a"}},
  };
  // The full spelling must succeed before it can serve as the reference, so a failure there ends
  // the test instead of letting two empty outputs agree.
  for (const auto& group : spellings) {
    RunResult first = run_export(dir.str(), group[0]);
    ASSERT_EQ(first.status, 0) << first.err;
    RunResult other = run_export(dir.str(), group[1]);
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(other.out, first.out) << group[1][1];
  }
  // Each option leaves its mark on this one line: no header row, semicolons between fields, no row
  // for L, 1.25 rounded up to 1.3, and NA for the text and julian fields that a number doesn't
  // have.
  EXPECT_EQ(run_export(dir.str(), spellings[0][0]).out, "A.MEM;NUM;N;10;1;1.3;NA;NA;false\n");
  // standard is the default; postgresql writes a COPY.
  std::string standard = run_export(dir.str(), {"-fsql", "a"}).out;
  std::string postgresql = run_export(dir.str(), {"-fsql", "--sql-dialect=postgresql", "a"}).out;
  // Naming the default dialect must change nothing. The COPY checks that follow work both ways:
  // postgresql has to write one and standard must not.
  EXPECT_EQ(run_export(dir.str(), {"-fsql", "--sql-dialect=standard", "a"}).out, standard);
  EXPECT_NE(postgresql.find("\nCOPY \"memvars\" ("), std::string::npos) << postgresql;
  EXPECT_EQ(standard.find("COPY"), std::string::npos);
}

TEST(Usage, HelpAndVersionGoToStandardOutput) {
  TempDir dir;
  // No file is named, which is bad usage otherwise; help has to be answered before that is
  // checked. "--he" is the long option abbreviated.
  for (const char* help : {"--help", "-h", "--he"}) {
    RunResult r = run_export(dir.str(), {help});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kHelpText) << help;
    EXPECT_EQ(r.err, "");
  }
  RunResult r = run_export(dir.str(), {"--version"});
  EXPECT_EQ(r.status, 0);
  // The line is compared whole, with its LF, so any extra text after the version fails the test.
  EXPECT_EQ(r.out, std::string("kalvo-export ") + KALVO_VERSION + "\n");
  EXPECT_EQ(r.err, "");
  // --help wins over a bad option after it, as it is met first.
  EXPECT_EQ(run_export(dir.str(), {"--help", "--bad"}).status, 0);
}

}  // namespace
}  // namespace kalvo
