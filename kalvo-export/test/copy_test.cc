// PostgreSQL's dialect: the table, then the rows in one COPY of the text
// format, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_export.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

// Builds memory files in a string, exports them in PostgreSQL's dialect and compares the result
// with text written out here. export_copy puts the dialect's options before a case's own.
// create_statement cuts the CREATE TABLE out of a standard export, so the expected output takes
// its column definitions from there. kCopyHead is the line between the table and the rows; a case
// with another table name replaces it by offset, so the quoted name must stay right after "COPY ".
const char kCopyHead[] =
    "COPY \"memvars\" (\"file\", \"position\", \"name\", \"type\", \"width\", \"decimals\", "
    "\"character_value\", \"numeric_value\", \"date_value\", \"logical_value\", \"text\", "
    "\"julian\", \"cut\") FROM stdin;\n";

std::string export_copy(const std::string& file, std::vector<std::string> args = {},
                        const std::string& err = "") {
  args.insert(args.begin(), {"--format=sql", "--sql-dialect=postgresql"});
  return export_memfile(file, args, err);
}

// The CREATE TABLE statement of an export, from its start to its ";\n".
std::string create_statement(const std::string& sql) {
  std::size_t start = sql.find("CREATE TABLE");
  // An empty result can stand for a missing statement in both dialects, so a caller has to check
  // what it got.
  if (start == std::string::npos) return "";
  // The search for the end begins at start, which skips the ";\n" of earlier statements; the + 2
  // keeps those two characters in the result.
  return sql.substr(start, sql.find(";\n", start) + 2 - start);
}

// Every kind of value, and the texts, names, numbers and dates that COPY
// escapes or that sit at an edge; the rows of the output are all of it.
TEST(Copy, EveryValueKindByteForByte) {
  const double inf = std::numeric_limits<double>::infinity();
  std::string f;
  add_character(f, "T", "ab\x8e", 4);  // CP437: A with diaeresis
  // 13 characters stored in 15 bytes: the row shows the width 14, the stored size less one, not
  // the length of the text.
  add_character(f, "H", "a\tb\rc\nd\\e'f\"g", 15);
  add_character(f, "E", "", 1);
  add_character(f, "A\tB", "\\.", 3);  // no row can be the end marker
  add_numeric(f, "N", 123.45);
  add_numeric(f, "Z", -0.0);
  add_numeric(f, "TINY", 5e-324, 20, 0);
  add_numeric(f, "NAN", std::nan(""));
  // NaN and the infinities leave numeric_value NULL and appear as words in the text column.
  add_numeric(f, "NINF", -inf);
  add_date(f, "D", 2447893.0);
  // 2305508 and 5373484 are the first and last day numbers written as dates; one day earlier, the
  // number goes to the julian column instead.
  add_date(f, "FIRST", 2305508.0);
  add_date(f, "LAST", 5373484.0);
  add_date(f, "BEFORE", 2305507.0);  // outside the calendar: the day number
  add_date(f, "ZERO", -0.0);
  // This date gives a row with NULL in every value column, julian included, unlike the infinity
  // after it, which is named in text.
  add_date(f, "BLANK", 1e100);
  add_date(f, "DINF", inf);
  add_logical(f, "Y", 1);
  add_logical(f, "F", 0);
  // Taken before the header is added, so that it is the offset where variable 19 starts, as the
  // warning reports it.
  std::size_t odd_at = f.size();
  add_header(f, "ODD", 'X', 7, 3);
  add_header(f, "NUL", 0, 1, 2);
  add_character(f, "CUT", "partial text", 30);
  // CUT has to be the last variable: dropping 20 of its 30 value bytes leaves "partial te". Its
  // row still shows the declared width, 29, and ends with cut as t.
  f.resize(f.size() - 20);
  std::string sql =
      export_copy(f, {},
                  "kalvo-export: warning: T.MEM: variable 19 at byte " + std::to_string(odd_at) +
                      " has the type letter 'X'; what follows may not be "
                      "variables\n");
  // An empty text is an empty field (row 3), while \N is NULL. The type letter 0 also gives an
  // empty field (row 20).
  std::string rows =
      "T.MEM\t1\tT\tC\t3\t0\tab\xc3\x84\t\\N\t\\N\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t2\tH\tC\t14\t0\ta\\tb\\rc\\nd\\\\e'f\"g\t\\N\t\\N\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t3\tE\tC\t0\t0\t\t\\N\t\\N\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t4\tA\\tB\tC\t2\t0\t\\\\.\t\\N\t\\N\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t5\tN\tN\t10\t2\t\\N\t123.45\t\\N\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t6\tZ\tN\t10\t2\t\\N\t-0.0\t\\N\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t7\tTINY\tN\t20\t0\t\\N\t5e-324\t\\N\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t8\tNAN\tN\t10\t2\t\\N\t\\N\t\\N\t\\N\tnan\t\\N\tf\n"
      "T.MEM\t9\tNINF\tN\t10\t2\t\\N\t\\N\t\\N\t\\N\t-inf\t\\N\tf\n"
      "T.MEM\t10\tD\tD\t8\t0\t\\N\t\\N\t1990-01-01\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t11\tFIRST\tD\t8\t0\t\\N\t\\N\t1600-03-01\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t12\tLAST\tD\t8\t0\t\\N\t\\N\t9999-12-31\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t13\tBEFORE\tD\t8\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t2305507\tf\n"
      "T.MEM\t14\tZERO\tD\t8\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t-0.0\tf\n"
      "T.MEM\t15\tBLANK\tD\t8\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t16\tDINF\tD\t8\t0\t\\N\t\\N\t\\N\t\\N\tinf\t\\N\tf\n"
      "T.MEM\t17\tY\tL\t1\t0\t\\N\t\\N\t\\N\tt\t\\N\t\\N\tf\n"
      "T.MEM\t18\tF\tL\t1\t0\t\\N\t\\N\t\\N\tf\t\\N\t\\N\tf\n"
      "T.MEM\t19\tODD\tX\t7\t3\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t20\tNUL\t\t1\t2\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\tf\n"
      "T.MEM\t21\tCUT\tC\t29\t0\tpartial te\t\\N\t\\N\t\\N\t\\N\t\\N\tt\n";
  std::string standard = export_memfile(f, {"--format=sql"},
                                        "kalvo-export: warning: T.MEM: "
                                        "variable 19 at byte " +
                                            std::to_string(odd_at) +
                                            " has the type letter 'X'; what follows may not be "
                                            "variables\n");
  std::string create = create_statement(standard);
  // rfind from position 0 matches only at the start. Without this check, a CREATE TABLE absent
  // from both exports would go unnoticed in the comparison below.
  ASSERT_EQ(create.rfind("CREATE TABLE IF NOT EXISTS \"memvars\" (\n  \"file\" TEXT NOT NULL,", 0),
            0u)
      << standard;
  EXPECT_EQ(sql, "SET client_encoding TO 'UTF8';\nBEGIN;\n" + create + kCopyHead + rows +
                     "\\.\nCOMMIT;\n");
}

// A text longer than a record's room goes out in chunks, escaped the same.
// (Its length of 4,901 shows as the width 36 and the decimals 19, as in
// the listing.)
TEST(Copy, LongTextsAreEscapedWhole) {
  std::string text;
  for (int i = 0; i < 700; ++i) text += "x\ty\\z\r\n";
  std::string escaped;
  // Each group of 7 bytes becomes 11, so the 4,900 bytes of text are 7,700 in the output.
  for (int i = 0; i < 700; ++i) escaped += "x\\ty\\\\z\\r\\n";
  std::string f;
  // The 1 is for the NUL. 4,901 is 19 * 256 + 37: the high byte shows as the decimals, the low
  // byte less one as the width.
  add_character(f, "LONG", text, static_cast<std::uint16_t>(text.size() + 1));
  add_logical(f, "L", 1);
  std::string sql = export_copy(f);
  // The match runs from the COPY line to COMMIT, so a lost or repeated piece of the long text, or
  // a damaged row after it, fails the test.
  EXPECT_NE(sql.find(kCopyHead + std::string("T.MEM\t1\tLONG\tC\t36\t19\t") + escaped +
                     "\t\\N\t\\N\t\\N\t\\N\t\\N\tf\nT.MEM\t2\tL\tL\t1\t0\t\\N\t\\N\t\\N\tt\t"
                     "\\N\t\\N\tf\n\\.\nCOMMIT;\n"),
            std::string::npos)
      << sql.substr(0, 1500);
}

// The options shape the table and the rows as in the other dialects.
TEST(Copy, OptionsWorkAsInTheOtherDialects) {
  std::string f;
  // This double needs all 17 digits to read back; with --round and 2 decimals it is written as
  // 57498697.65.
  add_numeric(f, "NUM", 57498697.650000006, 12, 2);
  add_logical(f, "L", 1);
  const std::string num = "\tNUM\tN\t12\t2\t\\N\t57498697.650000006\t\\N\t\\N\t\\N\t\\N\tf\n";
  const std::string logical = "\tL\tL\t1\t0\t\\N\t\\N\t\\N\tt\t\\N\t\\N\tf\n";
  // "COPY " is 5 characters and the quoted memvars 9. In the CREATE TABLE statement the same name
  // starts at 27, after "CREATE TABLE IF NOT EXISTS ".
  const std::string copy_t2 = std::string(kCopyHead).replace(5, 9, "\"t2\"");
  const std::string head = "SET client_encoding TO 'UTF8';\nBEGIN;\n";
  const std::string tail = "\\.\nCOMMIT;\n";
  std::string create = create_statement(export_memfile(f, {"--format=sql"}));
  const std::string none = "kalvo-export: warning: --variables matched no variable\n";
  // When no variable matches, the COPY is still written, with no rows between its head and its end
  // marker.
  const struct {
    std::vector<std::string> args;
    std::string sql;
    std::string err = "";
  } cases[] = {
      {{"--no-create"}, head + kCopyHead + "T.MEM\t1" + num + "T.MEM\t2" + logical + tail},
      {{"--drop-table", "--table=t2"},
       head + "DROP TABLE IF EXISTS \"t2\";\n" + std::string(create).replace(27, 9, "\"t2\"") +
           copy_t2 + "T.MEM\t1" + num + "T.MEM\t2" + logical + tail},
      {{"--variables=N*", "--round", "--no-create"},
       head + kCopyHead + "T.MEM\t1\tNUM\tN\t12\t2\t\\N\t57498697.65\t\\N\t\\N\t\\N\t\\N\tf\n" +
           tail},
      {{"--variables=nothing", "--no-create"}, head + kCopyHead + tail, none},
  };
  for (const auto& c : cases) EXPECT_EQ(export_copy(f, c.args, c.err), c.sql) << c.args[0];

  // Each file's rows start with its title.
  TempDir dir;
  dir.put("A.MEM", f);
  dir.put("B.MEM", f);
  RunResult r =
      run_export(dir.str(), {"-f", "sql", "--sql-dialect=postgresql", "--no-create", "a", "b"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Both files share one COPY, and the positions start again at 1 in the second.
  EXPECT_EQ(r.out, head + kCopyHead + "A.MEM\t1" + num + "A.MEM\t2" + logical + "B.MEM\t1" + num +
                       "B.MEM\t2" + logical + tail);
}

}  // namespace
}  // namespace kalvo
