// Reading through the public API: every kind, cut values, odd types and
// the tail.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "api_test_util.h"
#include "kalvo.h"
#include "memfile_builder.h"

namespace {

using kalvo::testing::add_character;
using kalvo::testing::add_date;
using kalvo::testing::add_header;
using kalvo::testing::add_logical;
using kalvo::testing::add_numeric;
using kalvo_test::read_bytes;

// Reads a sample file through read_bytes, which opens the bytes in memory, copies out each
// variable until kalvo_next stops returning KALVO_OK, then takes the tail and closes the reader.
// The checks go by position, so they depend on the order of the variables in the sample.
TEST(ApiRead, EveryKindAsTheListingShowsIt) {
  kalvo_test::ReadAll all = read_bytes(kalvo::testing::example_alltypes());
  ASSERT_EQ(all.status, KALVO_END);
  // Fatal on a mismatch, since the checks below index up to v[16].
  ASSERT_EQ(all.vars.size(), 17u);
  const auto& v = all.vars;
  EXPECT_EQ(v[0].name, "GREETING");
  EXPECT_EQ(v[0].type, 'C');
  EXPECT_EQ(v[0].width, 12);  // stored length 13, less the NUL
  EXPECT_EQ(v[0].text, "Hello, world");
  EXPECT_EQ(v[0].value, std::string("Hello, world\0", 13));
  EXPECT_EQ(v[2].width, -1);  // stored length 0 shows as -1, as in the listing
  EXPECT_EQ(v[2].text, "");
  // A C variable's length is 256 times the high byte plus the width byte: 256 + 44 = 300. The
  // width shown is the low byte less one, 43.
  EXPECT_EQ(v[3].width, 43);    // stored length 300: width byte 44
  EXPECT_EQ(v[3].decimals, 1);  // and the high byte 1
  EXPECT_EQ(v[3].text, std::string(299, '*'));
  EXPECT_EQ(v[5].name, "PI");
  EXPECT_EQ(v[5].type, 'N');
  EXPECT_EQ(v[5].width, 12);
  EXPECT_EQ(v[5].decimals, 6);
  EXPECT_EQ(v[5].number, 3.141592653589793);
  // Only C variables have a text; for the others kalvo_var_text gives null, which copy_var records
  // here.
  EXPECT_FALSE(v[5].has_text);
  EXPECT_EQ(v[9].type, 'D');
  EXPECT_EQ(v[9].number, 2451604.0);
  EXPECT_EQ(v[12].type, 'L');
  EXPECT_EQ(v[12].logical, 1);  // 0xFF is true
  EXPECT_EQ(v[13].logical, 0);
  EXPECT_EQ(v[14].type, 'X');  // an odd type has no value
  EXPECT_EQ(v[14].value, "");
  // NaN compares unequal even to itself, so it takes isnan.
  EXPECT_TRUE(std::isnan(v[14].number));
  EXPECT_EQ(v[15].name, "AFTERODD");  // and the next variable follows at once
  EXPECT_EQ(v[15].number, 42.0);
  EXPECT_EQ(v[16].name, "TENCHARSXX");
  EXPECT_EQ(all.tail, "\x1a");
  for (const auto& x : v) EXPECT_EQ(x.cut, 0) << x.name;
}

TEST(ApiRead, NameIsBytesBeforeFirstNulAtMostEleven) {
  std::string f;
  add_header(f, "ELEVENCHARS", 'X', 0, 0);  // no NUL in the field
  // The explicit length keeps the bytes after the NUL; a plain literal would end at "AB" and test
  // nothing more.
  add_header(f, std::string("AB\0CD", 5), 'X', 0, 0);
  kalvo_test::ReadAll all = read_bytes(f);
  ASSERT_EQ(all.vars.size(), 2u);
  EXPECT_EQ(all.vars[0].name, "ELEVENCHARS");
  EXPECT_EQ(all.vars[1].name, "AB");
}

TEST(ApiRead, TypeByteBitSevenIsCleared) {
  std::string f;
  add_numeric(f, "A", 1.5, 5, 1, 0x80);
  add_numeric(f, "B", 2.5, 5, 1, 0x00);
  add_header(f, "Z", 0xD8, 3, 4);  // 'X' with bit 7
  kalvo_test::ReadAll all = read_bytes(f);
  ASSERT_EQ(all.vars.size(), 3u);
  EXPECT_EQ(all.vars[0].type, 'N');
  EXPECT_EQ(all.vars[1].type, 'N');
  // 0xD8 less 0x80 is 0x58, 'X'. Its width and decimals come through unchanged, with no one taken
  // off as for C.
  EXPECT_EQ(all.vars[2].type, 'X');
  EXPECT_EQ(all.vars[2].width, 3);
  EXPECT_EQ(all.vars[2].decimals, 4);
}

TEST(ApiRead, TextStopsAtFirstNulValueKeepsEveryByte) {
  std::string f;
  add_character(f, "T", std::string("ab\0cd", 5), 6);
  kalvo_test::ReadAll all = read_bytes(f);
  ASSERT_EQ(all.vars.size(), 1u);
  EXPECT_EQ(all.vars[0].text, "ab");
  // Six stored bytes: the five given and the closing NUL. The text length is 2, so only the value
  // reaches "cd".
  EXPECT_EQ(all.vars[0].value, std::string("ab\0cd\0", 6));
}

TEST(ApiRead, LongestTextFitsTheFixedBuffer) {
  std::string f;
  // 65535 is the most that the two length bytes can hold (255 * 256 + 255). With no NUL stored,
  // the text's terminator needs room for one byte more.
  add_character(f, "BIG", std::string(65535, 'x'), 65535);  // no NUL at all
  kalvo_test::ReadAll all = read_bytes(f);
  ASSERT_EQ(all.vars.size(), 1u);
  EXPECT_EQ(all.vars[0].text.size(), 65535u);
  EXPECT_EQ(all.vars[0].value.size(), 65535u);
}

TEST(ApiRead, EmptyFileAndLoneEndMarkHaveNoVariables) {
  // 31 bytes are one short of a 32-byte header, so even the longest of these is all tail.
  for (std::string f : {std::string(), std::string("\x1a"), std::string(31, '\x1a')}) {
    kalvo_test::ReadAll all = read_bytes(f);
    EXPECT_EQ(all.status, KALVO_END);
    EXPECT_TRUE(all.vars.empty());
    EXPECT_EQ(all.tail, f);
  }
}

TEST(ApiRead, CutValueIsReturnedMarkedAndEndFollows) {
  std::string whole = kalvo::testing::example_alltypes();
  kalvo_test::ReadAll full = read_bytes(whole);
  // Cut at every length: the variables read are a prefix of the whole
  // file's, the last maybe cut, and the rest is the tail.
  for (std::size_t len = 0; len < whole.size(); ++len) {
    // GREETING, the first variable, takes 32 + 13 = 45 bytes. A length of 31 gives no variable and
    // a tail of 31, 40 gives it cut to 8 value bytes, 45 gives it whole, and 50 adds a tail of 5.
    kalvo_test::ReadAll part = read_bytes(whole.substr(0, len));
    ASSERT_EQ(part.status, KALVO_END) << len;
    ASSERT_LE(part.vars.size(), full.vars.size());
    for (std::size_t i = 0; i < part.vars.size(); ++i) {
      const auto& p = part.vars[i];
      const auto& w = full.vars[i];
      // The header is complete even when the value is cut: with fewer than 32 bytes left there is
      // no variable at all.
      EXPECT_EQ(p.header, w.header);
      if (p.cut) {
        ASSERT_EQ(i + 1, part.vars.size()) << "a cut value is the last, at " << len;
        EXPECT_LT(p.value.size(), w.value.size());
        EXPECT_EQ(w.value.compare(0, p.value.size(), p.value), 0);
        // A cut value takes every byte that was left.
        EXPECT_TRUE(part.tail.empty());
      } else {
        EXPECT_EQ(p.value, w.value);
      }
    }
    // 32 bytes or more would have been read as another header.
    EXPECT_LT(part.tail.size(), 32u);
  }
}

TEST(ApiRead, CutNumberAndLogicalHaveNoValue) {
  std::string n;
  add_numeric(n, "N", 7.0);
  // Five of the eight value bytes remain. They are still returned as the value, but make no
  // number.
  n.resize(n.size() - 3);
  std::string l;
  add_logical(l, "L", 1);
  l.resize(l.size() - 1);
  std::string d;
  add_date(d, "D", 2451604.0);
  // Removes the whole value and leaves the bare header, which still counts as a cut variable, not
  // as tail.
  d.resize(d.size() - 8);
  kalvo_test::ReadAll an = read_bytes(n), al = read_bytes(l), ad = read_bytes(d);
  ASSERT_EQ(an.vars.size(), 1u);
  EXPECT_EQ(an.vars[0].cut, 1);
  EXPECT_EQ(an.vars[0].value.size(), 5u);
  EXPECT_TRUE(std::isnan(an.vars[0].number));
  EXPECT_EQ(an.vars[0].has_number, 0);
  ASSERT_EQ(al.vars.size(), 1u);
  EXPECT_EQ(al.vars[0].cut, 1);
  EXPECT_EQ(al.vars[0].logical, 0);
  EXPECT_EQ(al.vars[0].has_logical, 0);
  ASSERT_EQ(ad.vars.size(), 1u);
  EXPECT_EQ(ad.vars[0].cut, 1);
  EXPECT_TRUE(ad.vars[0].value.empty());
  EXPECT_EQ(ad.vars[0].has_number, 0);
}

// A stored NaN from a variable with no number, a stored false from one that
// is not L: kalvo_var_number and kalvo_var_logical give the same for both.
TEST(ApiRead, HasNumberAndHasLogicalTellAStoredValueFromNone) {
  std::string f;
  add_numeric(f, "NAN", NAN);
  add_date(f, "DNAN", NAN);
  add_numeric(f, "ZERO", 0.0);
  add_logical(f, "FALSE", 0);
  add_logical(f, "TRUE", 0xFF);
  add_character(f, "TEXT", "1", 2);
  // No value bytes follow an odd type, whatever its width says, so the next header comes straight
  // after this one.
  add_header(f, "ODD", 'X' | 0x80, 8, 0);
  // Has to be added last, because the resize below shortens whatever ends the file.
  add_numeric(f, "CUT", 1.0);
  f.resize(f.size() - 1);
  // One row per variable, in the order added above. NAN and CUT both read as NaN, and only
  // has_number, 1 against 0, separates them; FALSE and TEXT both give logical 0 and differ in
  // has_logical.
  const struct {
    const char* name;
    bool nan;  // kalvo_var_number's NaN
    int has_number, logical, has_logical;
  } want[] = {
      {"NAN", true, 1, 0, 0},   {"DNAN", true, 1, 0, 0}, {"ZERO", false, 1, 0, 0},
      {"FALSE", true, 0, 0, 1}, {"TRUE", true, 0, 1, 1}, {"TEXT", true, 0, 0, 0},
      {"ODD", true, 0, 0, 0},   {"CUT", true, 0, 0, 0},
  };
  kalvo_test::ReadAll all = read_bytes(f);
  ASSERT_EQ(all.vars.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const kalvo_test::Read& v = all.vars[i];
    EXPECT_EQ(v.name, want[i].name);
    EXPECT_EQ(std::isnan(v.number), want[i].nan) << v.name;
    EXPECT_EQ(v.has_number, want[i].has_number) << v.name;
    EXPECT_EQ(v.logical, want[i].logical) << v.name;
    EXPECT_EQ(v.has_logical, want[i].has_logical) << v.name;
  }
  // A null variable answers as one without a value does.
  EXPECT_EQ(kalvo_var_has_number(nullptr), 0);
  EXPECT_EQ(kalvo_var_has_logical(nullptr), 0);
}

}  // namespace
