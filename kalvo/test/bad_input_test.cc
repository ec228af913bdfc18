// Damaged and hostile input, run through the built binary: every one lists
// quietly (or fails the way the program promises), never crashes, and never
// reports success after a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_kalvo.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// A date or numeric variable whose 8 value bytes are the given bit pattern.
void add_raw_double(std::string& f, const std::string& name, char type, std::uint64_t bits) {
  add_header(f, name, static_cast<std::uint8_t>(type | 0x80), 8, 0);
  append_f64le(f, std::bit_cast<double>(bits));
}

std::uint64_t bits_of(double v) { return std::bit_cast<std::uint64_t>(v); }

// V0, V1, ... (built with append: gcc 12 -O3 warns falsely on "V" + string).
std::string var_name(std::size_t i) { return std::string("V").append(std::to_string(i)); }

const char kFfColumns[] = "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff  \x7f  255  255  ";

std::string huge_text(const std::string& value, bool then_next) {
  std::string f;
  add_header(f, "HUGE", 'C', 0xFF, 0xFF);  // stored length 65535
  f += value;
  if (then_next) add_logical(f, "NEXT", 1);
  return f;
}

std::string odd_doubles(char type) {
  const double max = std::numeric_limits<double>::max();
  const std::uint64_t patterns[] = {
      0x7FF8000000000000u,  // quiet NaN
      0xFFF8000000000000u,  // NaN with the sign bit
      0x7FF0000000000001u,  // signalling NaN
      0x7FFFFFFFFFFFFFFFu,  // NaN, every payload bit set
      0x7FF0000000000000u,  // +inf
      0xFFF0000000000000u,  // -inf
      bits_of(std::ldexp(1.0, 80)),
      bits_of(std::ldexp(1.0, 80) + std::ldexp(1.0, 28)),
      bits_of(max),
      bits_of(1e100),
      bits_of(5373485.0),
      bits_of(-1.0),
      bits_of(-max),
      bits_of(-0.0),
      bits_of(std::numeric_limits<double>::denorm_min()),
      bits_of(-std::ldexp(1.0, 80)),
  };
  std::string f;
  std::size_t i = 0;
  for (std::uint64_t p : patterns) add_raw_double(f, var_name(i++), type, p);
  return f;
}

std::string lines(char type, const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::string name = var_name(i);
    out += name + repeat(' ', 12 - name.size()) + type + "    8    0  " + values[i] + "\n";
  }
  return out;
}

TEST(BadInput, DamagedFilesListQuietly) {
  const std::string stars = "**-**-****", early = "00-00-0000";
  const std::string max_text = "17976931348623160" + repeat('0', 292) + ".000000";
  const struct {
    const char* what;
    std::string file;
    std::string listing;  // after the title line
  } cases[] = {
      {"all-0xFF header: 11-byte name, type 0x7F, no value, no line end", repeat('\xff', 32),
       kFfColumns},
      {"all-0xFF headers back to back, then a short tail", repeat('\xff', 100),
       std::string(kFfColumns) + kFfColumns + kFfColumns},
      {"name with no terminator",
       [] {
         std::string f;
         add_logical(f, "ABCDEFGHIJK", 1);
         add_numeric(f, repeat('\xff', 11), 1.5);
         return f;
       }(),
       "ABCDEFGHIJK  L    1    0  .T.\n" + repeat('\xff', 11) + "  N   10    2  1.500000\n"},
      {"stored length 65535, nothing after the header", huge_text("", false),
       "HUGE        C  254  255  \n"},
      {"stored length 65535, cut after 1000 bytes", huge_text(repeat('x', 1000), false),
       "HUGE        C  254  255  " + repeat('x', 1000) + "\n"},
      {"stored length 65535, one byte short", huge_text(repeat('y', 65534), false),
       "HUGE        C  254  255  " + repeat('y', 65534) + "\n"},
      {"stored length 65535 whole, across the input block, then a variable",
       huge_text(repeat('z', 65535), true),
       "HUGE        C  254  255  " + repeat('z', 65535) + "\nNEXT        L    1    0  .T.\n"},
      {"stored length 65535 ending early at a NUL: the rest is skipped",
       huge_text("ab" + std::string(1, '\0') + repeat('\xff', 65532), true),
       "HUGE        C  254  255  ab\nNEXT        L    1    0  .T.\n"},
      {"dates that are NaN, infinite, huge or negative", odd_doubles('D'),
       lines('D', {stars, stars, stars, stars, stars, early, stars, stars, stars, "  -  -    ",
                   stars, early, early, early, early, early})},
      {"numbers that are NaN, infinite, huge or negative", odd_doubles('N'),
       lines('N', {"nan", "nan", "nan", "nan", "inf", "-inf", "1208925819614629000000000.000000",
                   "1208925819614629000000000.000000", max_text, "1" + repeat('0', 100) + ".000000",
                   "5373485.000000", "-1.000000", "-" + max_text, "0.000000", "0.000000",
                   "-1208925819614629000000000.000000"})},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.put("BAD.MEM", c.file);
    RunResult r = run_kalvo(dir.str(), {"bad"});
    EXPECT_EQ(r.out, "** BAD.MEM **\n" + c.listing) << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
}

// Every type byte, bit 7 set or not: the four value kinds take exactly
// their value's bytes and end the line; any other letter takes none and
// leaves the line open, so the next variable follows on it.
TEST(BadInput, EveryTypeByteTakesItsValueSize) {
  TempDir dir;
  std::vector<std::string> args;
  std::string want;
  for (int type = 0; type < 256; ++type) {
    char letter = static_cast<char>(type & 0x7F);
    std::string f;
    add_header(f, "V", static_cast<std::uint8_t>(type), 8, 0);
    std::string value;
    switch (letter) {
      case 'C':
        f += std::string("TEXT\0\0\0\0", 8);
        value = "TEXT\n";
        break;
      case 'N':
        append_f64le(f, 1.5);
        value = "1.500000\n";
        break;
      case 'D':
        append_f64le(f, 2447893.0);
        value = "01-01-1990\n";
        break;
      case 'L':
        f += 'Y';
        value = ".T.\n";
        break;
      default:
        break;
    }
    add_logical(f, "NEXT", 0);
    char name[16];
    std::snprintf(name, sizeof name, "T%03d", type);
    dir.put(std::string(name) + ".MEM", f);
    args.push_back(name);
    want += "** " + std::string(name) + ".MEM **\nV           " + letter +
            (letter == 'C' ? "    7" : "    8") + "    0  " + value +
            "NEXT        L    1    0  .F.\n";
  }
  RunResult r = run_kalvo(dir.str(), args);
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.status, 0);
}

// A read that fails part way is the end of that file's listing, with no
// message, and the run goes on. Reading /proc/self/mem at offset 0 fails
// with EIO (nothing is mapped there), even for root.
TEST(BadInput, ReadFailureEndsListingQuietly) {
  int fd = open("/proc/self/mem", O_RDONLY);
  char byte;
  bool fails = fd >= 0 && read(fd, &byte, 1) < 0 && errno == EIO;
  if (fd >= 0) close(fd);
  if (!fails) GTEST_SKIP() << "reading /proc/self/mem at offset 0 does not fail with EIO here";

  TempDir dir;
  std::filesystem::create_symlink("/proc/self/mem", dir.path / "BAD.MEM");
  std::string one;
  add_logical(one, "ONE", 1);
  dir.put("ONE.MEM", one);
  RunResult r = run_kalvo(dir.str(), {"bad", "one"});
  EXPECT_EQ(r.out, "** BAD.MEM **\n** ONE.MEM **\nONE         L    1    0  .T.\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// A file or directory without read permission is an open failure, found by
// its exact name or without regard to case alike.
TEST(BadInput, UnreadableFileIsAnOpenFailure) {
  TempDir dir;
  std::string one;
  add_logical(one, "ONE", 1);
  dir.put("ONE.MEM", one);
  dir.put("LOCKED.MEM", one);
  dir.put("locked2.mem", one);
  dir.put("shut/INNER.MEM", one);
  chmod((dir.path / "LOCKED.MEM").c_str(), 0);
  chmod((dir.path / "locked2.mem").c_str(), 0);
  chmod((dir.path / "shut").c_str(), 0);
  // Root reads anything: the program then runs as an unprivileged user,
  // who must be able to enter the folder.
  RunOptions options;
  options.unprivileged = true;
  std::filesystem::permissions(dir.path, std::filesystem::perms::all);
  int fd = open((dir.path / "LOCKED.MEM").c_str(), O_RDONLY);
  if (fd >= 0 && geteuid() != 0) {
    close(fd);
    GTEST_SKIP() << "permission bits do not stop this user reading";
  }
  if (fd >= 0) close(fd);
  const struct {
    std::string arg, name;
  } cases[] = {
      {"locked", "LOCKED.MEM"}, {"locked2", "LOCKED2.MEM"}, {"shut/inner", "SHUT/INNER.MEM"}};
  for (const auto& c : cases) {
    RunResult r = run_kalvo(dir.str(), {"one", c.arg, "one"}, options);
    EXPECT_EQ(r.out,
              "** ONE.MEM **\nONE         L    1    0  .T.\nError opening file " + c.name + "\n")
        << c.arg;
    EXPECT_EQ(r.status, 1) << c.arg;
  }
}

// Output that fails at a flush in the middle of a run, not only at the end,
// still gives status 1 and one line on standard error, also when the run
// then ends at a file that cannot be opened.
TEST(BadInput, OutputFailureMidRunIsReportedOnce) {
  TempDir dir;
  std::string big;
  for (int i = 0; i < 10000; ++i) add_logical(big, "FLAG", 1);  // ~300 KB of listing
  dir.put("BIG.MEM", big);
  RunOptions options;
  options.stdout_to = StdoutTo::kDevFull;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"big"}, {"big", "big", "missing"}}) {
    RunResult r = run_kalvo(dir.str(), args, options);
    EXPECT_EQ(r.status, 1) << args.size();
    EXPECT_EQ(r.err, "kalvo: write error: No space left on device\n") << args.size();
  }
}

// Once output has failed there is nothing left to do: an endless input such
// as /dev/zero must not keep the run going.
TEST(BadInput, OutputFailureStopsAnEndlessListing) {
  TempDir dir;
  std::filesystem::create_symlink("/dev/zero", dir.path / "ZERO.MEM");
  RunOptions options;
  options.stdout_to = StdoutTo::kDevFull;
  options.timeout_seconds = 20;
  RunResult r = run_kalvo(dir.str(), {"zero"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kalvo: write error: No space left on device\n");
}

}  // namespace
}  // namespace kalvo
