#include "record_walk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "memfile_builder.h"
#include "walk_listing.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;
using walk_test::kOutBlock;
using walk_test::list;

const char kFourLines[] =
    "TOTAL       N   10    2  123.450000\n"
    "CUSTNAME    C   20    0  Smith & Co\n"
    "ACTIVE      L    1    0  .T.\n"
    "DUEDATE     D    8    0  01-01-1990\n";

// The sample holds one variable of each kind and ends in a 0x1A byte.
TEST(RecordWalk, FourKindsOfValue) {
  for (std::size_t chunk : {1u, 5u, 31u, 33u, 4096u})
    EXPECT_EQ(list(example_sample(), chunk), kFourLines);
}

TEST(RecordWalk, ShortTailIsNeverShown) {
  EXPECT_EQ(list(""), "");
  EXPECT_EQ(list(std::string(31, 'A')), "");
  std::string f;
  add_logical(f, "FLAG", 0);
  f += '\x1a';
  EXPECT_EQ(list(f), "FLAG        L    1    0  .F.\n");
}

TEST(RecordWalk, LineTable) {
  // clang-format off
  const struct {
    const char* what;
    std::string file;
    std::string expected;
  } cases[] = {
      {"number ignores decimals", [] { std::string f; add_numeric(f, "N", 3, 10, 2); return f; }(),
       "N           N   10    2  3.000000\n"},
      {"negative number", [] { std::string f; add_numeric(f, "N", -0.5, 5, 1); return f; }(),
       "N           N    5    1  -0.500000\n"},
      {"logical 0xFF", [] { std::string f; add_logical(f, "L", 0xFF); return f; }(),
       "L           L    1    0  .T.\n"},
      {"logical 0x54, an even byte", [] { std::string f; add_logical(f, "L", 'T'); return f; }(),
       "L           L    1    0  .T.\n"},
      {"empty character value", [] { std::string f; add_character(f, "E", "", 0); return f; }(),
       "E           C   -1    0  \n"},
      {"stored length 200", [] { std::string f; add_character(f, "S", "abc", 200); add_logical(f, "NEXT", 1); return f; }(),
       "S           C  199    0  abc\nNEXT        L    1    0  .T.\n"},
      {"stored length 300", [] { std::string f; add_character(f, "S", std::string(300, 'x'), 300); add_logical(f, "NEXT", 0); return f; }(),
       (std::string("S           C   43    1  ") + std::string(300, 'x') + "\nNEXT        L    1    0  .F.\n")},
      {"text stops at first NUL", [] { std::string f; add_character(f, "T", std::string("ab\0cd", 5), 5); return f; }(),
       "T           C    4    0  ab\n"},
      {"ten-character name", [] { std::string f; add_logical(f, "ABCDEFGHIJ", 1); return f; }(),
       "ABCDEFGHIJ  L    1    0  .T.\n"},
      {"eleven bytes, no terminator", [] { std::string f; add_logical(f, "ABCDEFGHIJK", 1); return f; }(),
       "ABCDEFGHIJK  L    1    0  .T.\n"},
      {"type 0x43 and 0xC3 alike", [] { std::string f; add_character(f, "A", "x", 2, 0); add_character(f, "B", "y", 2, 0x80); return f; }(),
       "A           C    1    0  x\nB           C    1    0  y\n"},
      {"LF inside a value stays", [] { std::string f; add_character(f, "T", "a\nb", 4); return f; }(),
       "T           C    3    0  a\nb\n"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(list(c.file, 7), c.expected) << c.what;
}

// Names of every length up to the whole field, with junk after the NUL.
TEST(RecordWalk, NameColumnForEveryNameLength) {
  const std::string letters = "ABCDEFGHIJK";
  for (std::size_t n = 0; n <= 11; ++n) {
    std::string f;
    add_logical(f, letters.substr(0, n), 1);
    std::string name = letters.substr(0, n);
    if (n < 10) name.resize(10, ' ');
    EXPECT_EQ(list(f), name + "  L    1    0  .T.\n") << n;
  }
}

// Short texts are copied into the room reserved for their line in one
// piece, longer ones on their own; the longest such and the shortest longer
// ones list alike, read whole or in pieces.
TEST(RecordWalk, TextsAroundTheShortLengthListWhole) {
  for (std::size_t stored : {318u, 319u, 320u, 321u, 322u, 4000u}) {
    for (bool nul : {false, true}) {
      std::string text(stored, 'x');
      for (std::size_t i = 0; i < stored; ++i) text[i] = static_cast<char>('a' + i % 26);
      if (nul) text[stored / 2] = '\0';
      std::string f;
      add_character(f, "T", text, static_cast<std::uint16_t>(stored));
      add_logical(f, "NEXT", 1);
      std::string shown = nul ? text.substr(0, stored / 2) : text;
      char cols[64];
      std::snprintf(cols, sizeof cols, "T           C  %3d  %3d  ",
                    static_cast<int>(stored % 256) - 1, static_cast<int>(stored / 256));
      std::string want = cols + shown + "\nNEXT        L    1    0  .T.\n";
      EXPECT_EQ(list(f, 1 << 16), want) << stored << " " << nul;
      EXPECT_EQ(list(f, 7), want) << stored << " " << nul;
    }
  }
}

// Adds a character variable whose text fills its stored length, with no
// NUL, and returns its line.
std::string add_text(std::string& f, const char* name, std::size_t length, char c) {
  add_character(f, name, std::string(length, c), static_cast<std::uint16_t>(length));
  char cols[32];
  std::snprintf(cols, sizeof cols, "%-10s  C  %3d  %3d  ", name, static_cast<int>(length % 256) - 1,
                static_cast<int>(length / 256));
  return cols + std::string(length, c) + "\n";
}

// Before each variable the walk makes room for 347 bytes, the longest line
// a value of fixed size can make, and copies short texts (up to 320 bytes)
// into that room whole. In a block of 512 bytes, lines that start at byte
// 165 or later go to the next block unless they are long texts.
TEST(RecordWalk, LinesAtTheOutputBlockEnd) {
  const struct {
    const char* what;
    std::size_t before;  // bytes of lines ahead of the text in the block
    const char* name;
    std::size_t length;  // of the text
  } cases[] = {
      {"longest short line ends on the block's last byte", 165, "ELEVENBYTES", 320},
      {"longest short line with one byte less room starts a block", 166, "ELEVENBYTES", 320},
      {"long text with room for the longest short line only", 165, "ELEVENBYTES", 321},
      {"long text's line end on the block's last byte", 165, "T", 321},
      {"long text up to the block's end: its line end starts the next", 165, "T", 322},
  };
  for (const auto& c : cases) {
    std::string f, want;
    want += add_text(f, "F", c.before - 26, 'f');
    ASSERT_EQ(want.size(), c.before);
    want += add_text(f, c.name, c.length, 't');
    add_logical(f, "NEXT", 1);
    want += "NEXT        L    1    0  .T.\n";
    EXPECT_EQ(list(f, 1 << 16), want) << c.what;
  }
}

TEST(RecordWalk, UnknownTypeContinuesOnSameLine) {
  std::string f;
  add_header(f, "ODD", 'X', 7, 3);
  add_header(f, "LOWER", 'c', 2, 0);  // lower-case letters are other letters
  add_logical(f, "AFTER", 1);
  EXPECT_EQ(list(f),
            "ODD         X    7    3  LOWER       c    2    0  AFTER       L    1    0  .T.\n");
}

TEST(RecordWalk, NulTypeWritesNulByte) {
  for (unsigned char type : {0x00, 0x80}) {
    std::string f;
    add_header(f, "Z", type, 1, 2);
    const char want[] = "Z           \0    1    2  ";
    EXPECT_EQ(list(f), std::string(want, sizeof want - 1)) << int(type);
  }
}

TEST(RecordWalk, EveryTypeByteKeepsItsColumnsAligned) {
  for (int type = 0; type < 256; ++type) {
    std::string f;
    add_header(f, "V", static_cast<unsigned char>(type), 9, 0);
    f += std::string(300, '\0');  // enough for any value kind
    std::string out = list(f, 13);
    ASSERT_GE(out.size(), 26u) << type;
    EXPECT_EQ(static_cast<unsigned char>(out[12]), type & 0x7F) << type;
  }
}

}  // namespace
}  // namespace kalvo
