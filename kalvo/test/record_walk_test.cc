#include "record_walk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "memfile_builder.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

int append_to_string(void* ctx, const char* data, std::size_t n) {
  static_cast<std::string*>(ctx)->append(data, n);
  return 0;
}

// Hands out data at most chunk bytes per read, from fail_at on failing
// instead; counts the reads asked for once it has ended or failed.
struct Source {
  std::string data;
  std::size_t chunk;
  std::size_t fail_at = std::string::npos;
  std::size_t pos = 0;
  bool ended = false;
  int reads_after_end = 0;
};

long read_source(void* ctx, unsigned char* dst, std::size_t cap) {
  auto* s = static_cast<Source*>(ctx);
  if (s->ended) ++s->reads_after_end;
  if (s->pos >= s->fail_at) {
    s->ended = true;
    return -1;
  }
  std::size_t n = s->data.size() - s->pos;
  if (n > s->fail_at - s->pos) n = s->fail_at - s->pos;
  if (n > cap) n = cap;
  if (n > s->chunk) n = s->chunk;
  if (n == 0) s->ended = true;
  std::memcpy(dst, s->data.data() + s->pos, n);
  s->pos += n;
  return static_cast<long>(n);
}

// The output block of list(); LinesAtTheOutputBlockEnd is laid out for it.
constexpr std::size_t kOutBlock = 512;

// Lists file through reads of at most chunk bytes and a small output block,
// so that headers, values and lines straddle block edges; a read fails at
// fail_at. Guard bytes after the output block show any write past its end.
std::string list(const std::string& file, std::size_t chunk = 100,
                 std::size_t fail_at = std::string::npos) {
  Source src{file, chunk, fail_at};
  constexpr std::size_t kGuard = 32;
  char out_block[kOutBlock + kGuard];
  std::memset(out_block + kOutBlock, '~', kGuard);
  std::string text;
  TextOut out;
  out_init(out, append_to_string, &text, out_block, kOutBlock);
  EXPECT_EQ(list_source(read_source, &src, out), KALVO_OK);
  out_flush(out);
  EXPECT_EQ(src.pos, fail_at < file.size() ? fail_at : file.size()) << "every byte is consumed";
  EXPECT_EQ(src.reads_after_end, 0) << "read again after the end or a failure";
  EXPECT_EQ(std::string(out_block + kOutBlock, kGuard), std::string(kGuard, '~'))
      << "written past the output block";
  return text;
}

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
