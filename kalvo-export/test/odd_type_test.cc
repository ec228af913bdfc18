// Files with a type letter other than C, N, D or L: one warning each, and
// with --strict an error that leaves the file's records out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fifo_writer.h"
#include "memfile_builder.h"
#include "run_export.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;
using nlohmann::json;

// Three good variables of 32 + 300, 32 + 8 and 32 + 1 bytes: the next
// header starts at byte 405.
std::string good_start() {
  std::string f;
  add_character(f, "C", "text", 300);
  add_numeric(f, "N", 1.5);
  add_logical(f, "L", 1);
  return f;
}

// s with every from replaced by to, built by appending: GCC 12 warns
// wrongly of std::string::replace in a loop on some hosts.
std::string replace_all(const std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at; (at = s.find(from, start)) != std::string::npos; start = at + from.size()) {
    out.append(s, start, at - start);
    out.append(to);
  }
  out.append(s, start);
  return out;
}

std::string warning(const std::string& file, const std::string& where) {
  return "kalvo-export: warning: " + file + ": " + where + "; what follows may not be variables\n";
}

// The letter is the type byte with bit 7 cleared: a printable one in
// quotes, any other in hexadecimal. Only the first odd variable of a file
// is told, and every record is still exported.
TEST(OddType, OneWarningPerFileAtTheFirstOddLetter) {
  const struct {
    std::uint8_t type_byte;
    std::string shown;
  } cases[] = {
      {'X', "'X'"},   {'X' | 0x80, "'X'"}, {'c', "'c'"},   {'!', "'!'"},
      {'~', "'~'"},   {0, "0x00"},         {0x80, "0x00"}, {' ', "0x20"},
      {0x7F, "0x7F"}, {0xFF, "0x7F"},      {0x1A, "0x1A"}, {'\n', "0x0A"},
  };
  for (const auto& c : cases) {
    std::string f = good_start();
    add_header(f, "ODD", c.type_byte, 1, 0);
    add_header(f, "ODDER", 'Y', 1, 0);  // not told: one warning per file
    add_numeric(f, "AFTER", 2.0);
    TempDir dir;
    dir.put("T.MEM", f);
    dir.put("U.MEM", f);
    RunResult r = run_export(dir.str(), {"-f", "jsonl", "t", "u"});
    EXPECT_EQ(r.status, 0);
    std::string where = "variable 4 at byte 405 has the type letter " + c.shown;
    EXPECT_EQ(r.err, warning("T.MEM", where) + warning("U.MEM", where));
    std::vector<json> recs = parse_jsonl(r.out);
    ASSERT_EQ(recs.size(), 12u) << c.shown;
    EXPECT_EQ(recs[3]["name"], "ODD");
    EXPECT_EQ(recs[5]["value"], 2.0);
  }
  // The letters of values draw no warning.
  std::string f = good_start();
  add_date(f, "D", 2447893.0);
  TempDir dir;
  dir.put("T.MEM", f);
  RunResult r = run_export(dir.str(), {"t"});
  EXPECT_EQ(r.err, "");
}

// --strict: the file with an odd letter is reported and none of its
// records written, wherever the letter lies (after a whole input block
// too); the other files are exported as without --strict, and the
// document stays well formed.
TEST(OddType, StrictLeavesTheFileOut) {
  std::string big;
  for (int i = 0; i < 400; ++i) add_character(big, "BIG", std::string(200, 'b'), 250);
  std::string late = big;  // 400 * 282 = 112800 bytes: past the first 64 KiB block
  add_header(late, "ODD", 'Q', 1, 0);
  std::string early;
  add_header(early, "ODD", 'Z', 1, 0);
  early += big;
  TempDir dir;
  dir.put("GOOD.MEM", good_start());
  dir.put("BIG.MEM", big);
  dir.put("LATE.MEM", late);
  dir.put("EARLY.MEM", early);
  for (const char* format : {"json", "jsonl", "csv", "sql"}) {
    RunResult plain = run_export(dir.str(), {"-f", format, "good", "big"});
    RunResult strict =
        run_export(dir.str(), {"-f", format, "--strict", "good", "late", "big", "early"});
    EXPECT_EQ(strict.status, 1) << format;
    EXPECT_EQ(strict.out, plain.out) << format;
    EXPECT_EQ(strict.err,
              "kalvo-export: LATE.MEM: variable 401 at byte 112800 has the type letter 'Q'; the "
              "file is left out (--strict)\n"
              "kalvo-export: EARLY.MEM: variable 1 at byte 0 has the type letter 'Z'; the file "
              "is left out (--strict)\n")
        << format;
  }
  RunResult r = run_export(dir.str(), {"--strict", "good", "late"});
  json doc = parse_json(r.out);
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc[0]["file"], "GOOD.MEM");
}

// Standard input that another program has read into already: --strict
// checks from where it stands, as the export reads, not from its start.
TEST(OddType, StrictOnStandardInputStartsWhereItStands) {
  std::string file;
  add_header(file, "ODD", 'Q', 1, 0);  // 32 bytes, no value
  file += good_start();
  TempDir dir;
  dir.put("T.MEM", file);
  for (bool strict : {false, true}) {
    int fd = ::open((dir.path / "T.MEM").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 32, SEEK_SET), 32);
    RunOptions in;
    in.stdin_fd = fd;
    std::vector<std::string> args = {"-f", "jsonl", "-"};
    if (strict) args.insert(args.begin(), "--strict");
    RunResult r = run_export(dir.str(), args, in);
    ::close(fd);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<json> lines = parse_jsonl(r.out);
    ASSERT_EQ(lines.size(), 3u) << strict;
    EXPECT_EQ(lines[0]["name"], "C");
  }
}

// An input that cannot be read twice (standard input from a pipe, a FIFO)
// is held in a temporary copy while it is checked: a good one comes out
// whole, larger than any block, and an odd one is left out.
TEST(OddType, StrictReadsPipesThroughACopy) {
  std::string big;
  for (int i = 0; i < 2000; ++i) add_numeric(big, "N", i, 10, 0);  // 80000 bytes
  add_character(big, "LAST", std::string(60000, 'z'), 60001);
  std::string odd = big;
  add_header(odd, "ODD", 'Q', 1, 0);
  TempDir dir;
  dir.put("BIG.MEM", big);
  RunResult plain = run_export(dir.str(), {"-f", "csv", "big"});
  ASSERT_EQ(plain.status, 0);
  std::string expected = replace_all(plain.out, "BIG.MEM", "-");
  for (std::string name : {"pipe", "-"}) {
    {
      FifoWriter fifo((dir.path / "pipe").string(), big);
      RunOptions in;
      if (name == "-") in.stdin_file = "pipe";
      RunResult r = run_export(dir.str(), {"-f", "csv", "--strict", name}, in);
      EXPECT_EQ(r.status, 0) << r.err;
      std::string want = name == "pipe" ? replace_all(expected, "\n-,", "\npipe,") : expected;
      EXPECT_EQ(r.out, want) << name;
    }
    std::filesystem::remove(dir.path / "pipe");
    {
      FifoWriter fifo((dir.path / "pipe").string(), odd);
      RunOptions in;
      if (name == "-") in.stdin_file = "pipe";
      RunResult r = run_export(dir.str(), {"-f", "jsonl", "--strict", name}, in);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "kalvo-export: " + name +
                           ": variable 2002 at byte 140033 has the type letter 'Q'; the file is "
                           "left out (--strict)\n");
      EXPECT_EQ(r.out, "");
    }
    std::filesystem::remove(dir.path / "pipe");
  }
}

// The copy lives in $TMPDIR with no name, so nothing is left there; where
// no copy can be made the file is reported and left out.
TEST(OddType, StrictCopyLeavesNothingBehind) {
  TempDir dir, spool;
  dir.put("T.MEM", good_start());
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  for (std::string tmp : {spool.str(), spool.str() + "/none"}) {
    setenv("TMPDIR", tmp.c_str(), 1);
    FifoWriter fifo((dir.path / "pipe").string(), good_start());
    RunResult r = run_export(dir.str(), {"-f", "jsonl", "--strict", "pipe"});
    bool none = tmp != spool.str();
    EXPECT_EQ(r.status, none ? 1 : 0) << r.err;
    EXPECT_EQ(r.err, none ? "kalvo-export: pipe: cannot read it twice for --strict: No such file "
                            "or directory\n"
                          : "");
    EXPECT_EQ(parse_jsonl(r.out).size(), none ? 0u : 3u);
    EXPECT_TRUE(std::filesystem::is_empty(spool.path));
  }
  if (old) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace kalvo
