// The SQL's statements: its batches of rows and the options that shape it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_export.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

std::string export_sql(const std::string& file, std::vector<std::string> args = {}) {
  args.insert(args.begin(), "--format=sql");
  return export_memfile(file, args);
}

// The rows of each INSERT statement, in order; a row or a statement end
// out of place fails the test.
std::vector<int> statement_rows(const std::string& sql) {
  std::vector<int> rows;
  bool open = false;
  for (const std::string& line : split_lines(sql)) {
    if (line.rfind("INSERT INTO ", 0) == 0) {
      EXPECT_FALSE(open) << "an INSERT inside another";
      EXPECT_EQ(line, "INSERT INTO \"memvars\" VALUES");
      rows.push_back(0);
      open = true;
    } else if (line.rfind("('", 0) == 0) {
      EXPECT_TRUE(open) << "a row outside an INSERT: " << line.substr(0, 40);
      if (!open) continue;
      ++rows.back();
      char end = line.back();
      EXPECT_TRUE(end == ',' || end == ';') << line.substr(0, 40);
      open = end == ',';
    }
  }
  EXPECT_FALSE(open) << "the last INSERT is not ended";
  return rows;
}

TEST(Sql, RowsGoInInsertsOfAThousandAtTheMost) {
  std::string file;
  for (int i = 0; i < 2500; ++i) add_numeric(file, "N", i);
  EXPECT_EQ(statement_rows(export_sql(file)), (std::vector<int>{1000, 1000, 500}));
  file.clear();
  for (int i = 0; i < 1000; ++i) add_logical(file, "L", 1);
  EXPECT_EQ(statement_rows(export_sql(file)), (std::vector<int>{1000}));
  EXPECT_EQ(statement_rows(export_sql("")), (std::vector<int>{}));
}

TEST(Sql, LongTextsEndTheirInsertEarly) {
  // 60,000-byte texts: the third passes 128 KiB of text and ends its INSERT.
  std::string file;
  for (int i = 0; i < 5; ++i) add_character(file, "C", std::string(60000, 'a' + i), 60001);
  add_numeric(file, "N", 1);
  std::string sql = export_sql(file);
  EXPECT_EQ(statement_rows(sql), (std::vector<int>{3, 3}));
  for (int i = 0; i < 5; ++i)
    EXPECT_NE(sql.find("'" + std::string(60000, 'a' + i) + "'"), std::string::npos) << i;
}

// Each CR ends its literal and a || continues it; SQLite takes an
// expression of at most 1,000 operators in depth, so the chain is closed
// in parentheses every 256 CRs (the loader checks load 4,000 of them).
TEST(Sql, ManyCrsStayWithinAnExpressionsDepth) {
  std::string text;
  for (int i = 0; i < 600; ++i) text += "line\r\n";
  std::string file;
  add_character(file, "T", text, static_cast<std::uint16_t>(text.size() + 1));
  std::string sql = export_sql(file);
  std::string want = "('";
  for (int i = 1; i <= 600; ++i) want += i % 256 == 0 ? "line\r')||('\n" : "line\r'||'\n";
  want += "')";
  EXPECT_NE(sql.find(", 'T', 'C', 16, 14, " + want + ", NULL, "), std::string::npos)
      << sql.substr(0, 2000);
}

TEST(Sql, InsertsStandInOneTransaction) {
  std::string file;
  add_numeric(file, "N", 1);
  std::string sql = export_sql(file);
  EXPECT_EQ(sql.rfind("BEGIN;\nCREATE TABLE IF NOT EXISTS \"memvars\" (\n", 0), 0u) << sql;
  EXPECT_NE(sql.find("\n);\nINSERT INTO \"memvars\" VALUES\n('T.MEM', 1, 'N'"), std::string::npos)
      << sql;
  EXPECT_EQ(sql.substr(sql.size() - 9), "\nCOMMIT;\n");
}

TEST(Sql, CreateAndDropAsAsked) {
  std::string file;
  add_numeric(file, "N", 1);
  const struct {
    std::vector<std::string> args;
    std::string head;  // what comes before the first INSERT
  } cases[] = {
      {{"--no-create"}, "BEGIN;\n"},
      {{"--drop-table", "--table=t2"},
       "BEGIN;\nDROP TABLE IF EXISTS \"t2\";\nCREATE TABLE IF NOT EXISTS \"t2\" (\n"},
      {{"--no-create", "--sql-dialect=mysql"}, "SET NAMES utf8mb4;\nBEGIN;\n"},
      // MySQL commits before CREATE and DROP: they come before the
      // transaction of the rows.
      {{"--drop-table", "--sql-dialect=mysql"},
       "SET NAMES utf8mb4;\nDROP TABLE IF EXISTS `memvars`;\nCREATE TABLE IF NOT EXISTS "
       "`memvars` (\n"},
  };
  for (const auto& c : cases) {
    std::string sql = export_sql(file, c.args);
    EXPECT_EQ(sql.substr(0, c.head.size()), c.head) << sql;
    std::size_t insert = sql.find("INSERT INTO");
    ASSERT_NE(insert, std::string::npos);
    bool creates = sql.find("CREATE TABLE") != std::string::npos;
    EXPECT_EQ(creates, c.args[0] != "--no-create") << c.args[0];
    EXPECT_EQ(sql.find("DROP TABLE") != std::string::npos, c.args[0] == "--drop-table");
    EXPECT_LT(sql.find("BEGIN;"), insert);
    if (creates && c.args.back() == "--sql-dialect=mysql") {
      EXPECT_LT(sql.find("CREATE TABLE"), sql.find("BEGIN;"));
    }
  }
}

TEST(Sql, MysqlDialectQuotesAndEscapesItsOwnWay) {
  std::string file;
  add_character(file, "T", "a'b\\c\rd\ne", 10);
  add_numeric(file, "Z", -0.0);
  add_date(file, "D", 5.0);  // kept as julian
  std::string sql = export_sql(file, {"--sql-dialect=mysql", "--table=Tab_1"});
  EXPECT_NE(sql.find("CREATE TABLE IF NOT EXISTS `Tab_1` (\n  `file` TEXT NOT NULL,\n"),
            std::string::npos)
      << sql;
  // A long text in UTF-8 needs more than TEXT's 65,535 bytes.
  EXPECT_NE(sql.find("  `character_value` MEDIUMTEXT,\n  `numeric_value` DOUBLE PRECISION,"),
            std::string::npos);
  EXPECT_NE(sql.find(") DEFAULT CHARSET=utf8mb4;\n"), std::string::npos);
  EXPECT_NE(sql.find("INSERT INTO `Tab_1` VALUES\n('T.MEM', 1, 'T', 'C', 9, 0, "
                     "'a''b\\\\c\\rd\ne', NULL,"),
            std::string::npos)
      << sql;
  EXPECT_NE(sql.find("'Z', 'N', 10, 2, NULL, -0e0, NULL"), std::string::npos);
  EXPECT_NE(sql.find("'D', 'D', 8, 0, NULL, NULL, NULL, NULL, NULL, 5, FALSE)"), std::string::npos);
  // The standard dialect: a CR ends its literal, a backslash is itself.
  std::string standard = export_sql(file);
  EXPECT_NE(standard.find("'a''b\\c\r'||'d\ne'"), std::string::npos) << standard;
  EXPECT_NE(standard.find("CAST('-0' AS DOUBLE PRECISION)"), std::string::npos);
}

// A type letter is a text like the others: a quote doubled, a backslash
// escaped in MySQL's dialect; the NUL type is the empty text.
TEST(Sql, TypeLettersAreEscapedAsTexts) {
  std::string file;
  add_header(file, "Q", '\'', 0, 0);
  add_header(file, "B", '\\', 0, 0);
  add_header(file, "Z", 0, 0, 0);
  const std::string warning =
      "kalvo-export: warning: T.MEM: variable 1 at byte 0 has the type letter '''; what "
      "follows may not be variables\n";
  const struct {
    std::string dialect;
    std::string backslash;
  } cases[] = {{"standard", "'B', '\\', 0, 0,"}, {"mysql", "'B', '\\\\', 0, 0,"}};
  for (const auto& c : cases) {
    std::string sql = export_memfile(file, {"--format=sql", "--sql-dialect=" + c.dialect}, warning);
    EXPECT_NE(sql.find("'Q', '''', 0, 0,"), std::string::npos) << sql;
    EXPECT_NE(sql.find(c.backslash), std::string::npos) << sql;
    EXPECT_NE(sql.find("'Z', '', 0, 0,"), std::string::npos) << sql;
  }
}

}  // namespace
}  // namespace kalvo
