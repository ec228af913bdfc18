// The walk over values and files cut short, by the end of the file or by a
// read that fails.
#include <gtest/gtest.h>

#include <string>

#include "memfile_builder.h"
#include "walk_listing.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;
using walk_test::list;

TEST(RecordWalk, CutValueEndsListingAtNextHeader) {
  std::string num, date, logical, text;
  add_numeric(num, "N", 1.5);
  add_date(date, "D", 2447893.0);
  add_logical(logical, "L", 1);
  add_character(text, "T", "Hello", 6);
  // Cut each value one byte short; nothing of an earlier variable leaks in.
  std::string before;
  add_numeric(before, "PREV", 99.0);
  EXPECT_EQ(list(before + num.substr(0, num.size() - 1)),
            "PREV        N   10    2  99.000000\nN           N   10    2  \n");
  EXPECT_EQ(list(before + date.substr(0, date.size() - 1)),
            "PREV        N   10    2  99.000000\nD           D    8    0  \n");
  EXPECT_EQ(list(logical.substr(0, 32)), "L           L    1    0  \n");
  EXPECT_EQ(list(text.substr(0, 32 + 3)), "T           C    5    0  Hel\n");
  std::string big;
  add_header(big, "HUGE", 'C', 0xFF, 0xFF);
  big += "partial";
  EXPECT_EQ(list(big), "HUGE        C  254  255  partial\n");
}

// Every prefix of a realistic file lists exactly its whole variables, then
// the columns of a variable whose header is whole but whose value is cut,
// with the text bytes read of a character value, and a line end; and so
// does the whole file when a read fails at the prefix's end.
TEST(RecordWalk, TruncatedAtEveryLengthStaysPrefix) {
  // The bundled all-types example, variable by variable: bytes taken, line
  // when whole, and whether the value is a text. The columns are the first
  // 25 bytes of each line.
  const struct {
    std::size_t size;
    std::string line;
    bool text;
  } vars[] = {
      {32 + 13, "GREETING    C   12    0  Hello, world\n", true},
      {32 + 1, "EMPTY       C    0    0  \n", true},
      {32 + 0, "NOLENGTH    C   -1    0  \n", true},
      {32 + 300, "LONGTEXT    C   43    1  " + std::string(299, '*') + "\n", true},
      {32 + 9, "BOXCHARS    C    8    0  \xda\xc4\xbf\xb3\xd9\xc4\xc0\xb3\n", true},
      {32 + 8, "PI          N   12    6  3.141593\n", false},
      {32 + 8, "NEGATIVE    N    5    1  -0.500000\n", false},
      {32 + 8, "BIG         N   20    0  99999999999999990000000.000000\n", false},
      {32 + 8, "ROUNDUP     N   10    7  0.123457\n", false},
      {32 + 8, "LEAPDAY     D    8    0  29-02-2000\n", false},
      {32 + 8, "BLANKDATE   D    8    0    -  -    \n", false},
      {32 + 8, "EARLY       D    8    0  00-00-0000\n", false},
      {32 + 1, "YES         L    1    0  .T.\n", false},
      {32 + 1, "NO          L    1    0  .F.\n", false},
      {32 + 0, "ODDTYPE     X    7    3  ", false},
      {32 + 8, "AFTERODD    N   10    0  42.000000\n", false},
      {32 + 17, "TENCHARSXX  C   16    0  full name column\n", true},
  };
  constexpr std::size_t kColumns = 25;
  constexpr std::size_t kHeader = 32;
  std::string file = example_alltypes();
  std::string whole;
  std::size_t end = 0;
  for (const auto& v : vars) {
    whole += v.line;
    end += v.size;
  }
  ASSERT_EQ(end + 1, file.size()) << "the example ends in one 0x1A byte";
  EXPECT_EQ(list(file), whole);
  for (std::size_t n = 0; n <= file.size(); ++n) {
    std::string want;
    std::size_t start = 0;
    for (const auto& v : vars) {
      if (n >= start + v.size) {
        want += v.line;
      } else if (n >= start + kHeader) {
        want += v.line.substr(0, kColumns);
        std::size_t read = n - start - kHeader;
        std::size_t text = v.line.size() - kColumns - 1;
        if (v.text) want += v.line.substr(kColumns, read < text ? read : text);
        want += '\n';
        break;
      } else {
        break;
      }
      start += v.size;
    }
    ASSERT_EQ(list(file.substr(0, n), 17), want) << "cut at " << n;
    // A read that fails there lists as the end of the file would.
    ASSERT_EQ(list(file, 17, n), want) << "read failure at " << n;
  }
}

}  // namespace
}  // namespace kalvo
