// kalvo-import on one and on two processors: the same bytes and the same
// messages as on a machine of many.
#include <gtest/gtest.h>
#include <sched.h>

#include <string>

#include "memfile_builder.h"
#include "run_import.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

// While it lives, this thread (and the programs it starts) may run on only
// the first n of the processors it had (n 0: on all of them).
class Pinned {
 public:
  explicit Pinned(int n) {
    sched_getaffinity(0, sizeof saved_, &saved_);
    ok_ = n == 0;
    if (ok_) return;
    CPU_ZERO(&few_);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) CPU_SET(cpu, &few_), ++taken;
    ok_ = CPU_COUNT(&few_) == n && sched_setaffinity(0, sizeof few_, &few_) == 0;
  }
  ~Pinned() { sched_setaffinity(0, sizeof saved_, &saved_); }
  bool ok() const { return ok_; }

 private:
  cpu_set_t saved_, few_;
  bool ok_ = false;
};

// A few MiB of jsonl or csv: variables of every kind, some that no typed
// put writes, and texts that csv quotes, some over several lines (a row
// that runs on past the end of a block, now and then).
std::string mixed_file(int n) {
  std::string f;
  for (int i = 0; i < n; ++i) {
    std::string name = numbered("V", i);
    if (i % 97 == 0) {
      std::string lines = "a \"quoted\", text\n";
      for (int k = 0; k < i % 900; ++k) lines += numbered("line ", k) + "\r\n";
      add_character(f, name, lines, static_cast<std::uint16_t>(lines.size() + 1));
      continue;
    }
    switch (i % 4) {
      case 0:
        add_character(f, name, numbered("text ", i), i % 3 == 0 ? 40 : 12);
        break;
      case 1:
        add_numeric(f, name, i * 0.25 - 1000, 12, 2);
        break;
      case 2:
        add_date(f, i % 7 == 0 ? numbered("v", i) : name, 2440000 + i % 30000);
        break;
      default:
        add_logical(f, name, i % 2);
    }
  }
  return f + "\x1a";
}

TEST(ImportProcessors, OnOneTwoAndAllComesBackByteForByte) {
  const std::string original = mixed_file(50000);
  TempDir dir;
  dir.put("X.MEM", original);
  for (const char* format : {"jsonl", "csv"}) {
    RunOptions to_file;
    to_file.stdout_to = StdoutTo::kFile;
    to_file.stdout_file = dir.str() + "/x." + format;
    ASSERT_EQ(run_export(dir.str(), {"--raw", std::string("--format=") + format, "X.MEM"}, to_file)
                  .status,
              0);
    for (int n : {1, 2, 0}) {
      SCOPED_TRACE(std::string(format) + " on " + std::to_string(n) + " processors");
      Pinned pinned(n);
      if (!pinned.ok()) GTEST_SKIP() << "fewer than " << n << " processors";
      RunResult i = run_import(dir.str(), {"-o", "Y.MEM", std::string("x.") + format});
      ASSERT_EQ(i.status, 0) << i.err;
      EXPECT_TRUE(read_bytes(dir.str() + "/Y.MEM") == original);
    }
  }
}

TEST(ImportProcessors, ErrorsFarInAreTheSameOnOneTwoAndAll) {
  struct Case {
    const char* format;
    const char* what;
    std::string bad;  // the lines after 40000 good ones, then 40000 more
    std::string message;
  };
  const char* header = "file,name,type,width,decimals,value,tail\n";
  // A numeric variable's header, for a value cut short.
  const std::string kCutHeader =
      "\"header\":\"4d00000000000000000000ce000000000a020000000000000000000000000000\"";
  const Case cases[] = {
      {"jsonl", "a variable that does not build",
       "{\"file\":\"A.MEM\",\"name\":\"D\",\"type\":\"D\",\"value\":\"2023-02-30\"}\n",
       "in.jsonl:40001:1: variable D: bad date '2023-02-30'"},
      {"jsonl", "a variable after a cut value",
       "{\"file\":\"A.MEM\",\"name\":\"M\",\"type\":\"N\",\"value\":null,\"cut\":true," +
           kCutHeader + ",\"raw\":\"010203\"}\n",
       "in.jsonl:40002:1: variable N1: a variable after a cut value"},
      {"jsonl", "a tail after a cut value",
       "{\"file\":\"A.MEM\",\"name\":\"M\",\"type\":\"N\",\"value\":null,\"cut\":true," +
           kCutHeader + ",\"raw\":\"010203\",\"tail\":\"1a\"}\n",
       "in.jsonl:40001:1: variable M: a tail after a cut value"},
      {"jsonl", "a record after its file's tail",
       "{\"file\":\"A.MEM\",\"name\":\"T\",\"type\":\"L\",\"value\":true,\"tail\":\"1a\"}\n",
       "in.jsonl:40002:1: variable N1: a record after its file's tail"},
      {"jsonl", "a tail too long",
       "{\"file\":\"A.MEM\",\"name\":\"T\",\"type\":\"L\",\"value\":true,\"tail\":\"" +
           std::string(64, 'a') + "\"}\n",
       "in.jsonl:40001:1: variable T: tail of 32 bytes, more than 31"},
      {"csv", "a variable that does not build", "A.MEM,D,D,,,2023-02-30,\n",
       "in.csv:40002: variable D: bad date '2023-02-30'"},
      {"csv", "a record after its file's tail", "A.MEM,T,L,,,true,1a\nA.MEM,\"M\",N,,,7,\n",
       "in.csv:40003: variable M: a record after its file's tail"},
      {"csv", "a quoted field over lines, then a bad row",
       "A.MEM,Q,C,,,\"two\nlines\",\nA.MEM,X,N,,,\"1\"x,\n",
       "in.csv:40004: a quoted field runs on after its closing quote"},
  };
  for (const Case& c : cases) {
    bool csv = std::string(c.format) == "csv";
    std::string lines;
    for (int i = 1; i <= 40000; ++i)
      lines +=
          csv ? "A.MEM,N" + std::to_string(i) + ",N,10,2," + std::to_string(i) + ",\n"
              : "{\"file\":\"A.MEM\",\"name\":\"N" + std::to_string(i) +
                    "\",\"type\":\"N\",\"width\":10,\"decimals\":2,\"value\":" + std::to_string(i) +
                    "}\n";
    TempDir dir;
    std::string in = std::string("in.") + c.format;
    dir.put(in, (csv ? header : "") + lines + c.bad + lines);
    for (int n : {1, 2, 0}) {
      SCOPED_TRACE(std::string(c.what) + " in " + c.format + " on " + std::to_string(n) +
                   " processors");
      Pinned pinned(n);
      if (!pinned.ok()) GTEST_SKIP() << "fewer than " << n << " processors";
      RunResult r = run_import(dir.str(), {"-o", "OUT.MEM", in});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "kalvo-import: " + c.message + "\n");
      EXPECT_EQ(read_bytes(dir.str() + "/OUT.MEM"), "<none>");
    }
  }
}

// A quoted field over lines that begins in one block of the input and ends
// in the next, after enough whole lines for the workers.
TEST(ImportProcessors, CsvRowOverTheEndOfABlock) {
  const std::size_t block = 2 * 1024 * 1024;  // what the importer reads at once
  std::string csv = "file,name,type,width,decimals,value\n";
  for (int i = 0; csv.size() < block - 1000; ++i)
    csv += "A.MEM,N" + std::to_string(i) + ",N,10,2," + std::to_string(i) + "\n";
  csv += "A.MEM,LONG,C,,,\"";
  for (int k = 0; k < 300; ++k) csv += "line " + std::to_string(k) + "\n";
  csv += "\"\n";
  for (int i = 0; i < 20000; ++i) csv += "A.MEM,M" + std::to_string(i) + ",L,1,0,true\n";
  TempDir dir;
  dir.put("in.csv", csv);
  std::string alone;
  for (int n : {1, 2, 0}) {
    SCOPED_TRACE(std::to_string(n) + " processors");
    Pinned pinned(n);
    if (!pinned.ok()) GTEST_SKIP() << "fewer than " << n << " processors";
    RunResult r = run_import(dir.str(), {"-o", "OUT.MEM", "in.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    if (n == 1) alone = read_bytes(dir.str() + "/OUT.MEM");
    EXPECT_TRUE(read_bytes(dir.str() + "/OUT.MEM") == alone);
  }
  EXPECT_NE(alone.find("line 299\n"), std::string::npos);
}

// Many small files in one input, so that a worker's chunk holds the ends
// of several: each file's records, its tail, and a value cut short at the
// end of some, come back under the folder as they were.
TEST(ImportProcessors, ManyFilesInOneInputComeBackUnderTheFolder) {
  TempDir dir;
  std::vector<std::string> names, files;
  for (int k = 0; k < 300; ++k) {
    std::string f;
    for (int i = 0; i < 20 + k % 7; ++i) add_numeric(f, numbered("N", i), k * 100 + i, 12, 2);
    add_character(f, "T", numbered("text ", k), 20);
    if (k % 5 == 0) f += "\x1a";
    if (k % 11 == 0) f.resize(f.size() - 3);  // a value cut short
    names.push_back(numbered("F", k) + ".MEM");
    files.push_back(f);
    dir.put("in/" + names.back(), f);
  }
  for (const char* format : {"jsonl", "csv"}) {
    RunOptions to_file;
    to_file.stdout_to = StdoutTo::kFile;
    to_file.stdout_file = dir.str() + "/all." + format;
    std::vector<std::string> args = {"--raw", std::string("--format=") + format};
    for (const std::string& n : names) args.push_back("in/" + n);
    ASSERT_EQ(run_export(dir.str(), args, to_file).status, 0);
    for (int n : {1, 2, 0}) {
      SCOPED_TRACE(std::string(format) + " on " + std::to_string(n) + " processors");
      Pinned pinned(n);
      if (!pinned.ok()) GTEST_SKIP() << "fewer than " << n << " processors";
      std::string out = std::string("out-") + format + std::to_string(n);
      dir.put(out + "/.keep", "");
      RunResult r = run_import(dir.str(), {"--directory", out, std::string("all.") + format});
      ASSERT_EQ(r.status, 0) << r.err;
      for (std::size_t k = 0; k < names.size(); ++k)
        ASSERT_TRUE(read_bytes(dir.str() + "/" + out + "/" + names[k]) == files[k]) << names[k];
      r = run_import(dir.str(), {"-o", "ONE.MEM", std::string("all.") + format});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err,
                "kalvo-import: the input holds 300 files; -o takes one (name a folder with "
                "--directory)\n");
    }
  }
}

// Lines of up to 1.5 MiB (whitespace inside the object) among short ones,
// so that a long line is the last of the buffer while the workers still
// read the chunks before it: the same file as without the whitespace.
TEST(ImportProcessors, LongLinesAmongShortOnesOnOneTwoAndAll) {
  std::string plain, padded;
  for (int i = 0; i < 60000; ++i) {
    std::string head = numbered("{\"file\":\"A.MEM\",\"name\":\"N", i) + "\",";
    std::string rest =
        "\"type\":\"N\",\"width\":10,\"decimals\":2,\"value\":" + std::to_string(i) + "}\n";
    plain += head + rest;
    std::size_t spaces = i % 9000 == 4500 ? (i / 9000 + 1) * 200 * 1024 : 0;
    padded += head + std::string(spaces, ' ') + rest;
  }
  TempDir dir;
  dir.put("plain.jsonl", plain);
  dir.put("padded.jsonl", padded);
  ASSERT_EQ(run_import(dir.str(), {"-o", "PLAIN.MEM", "plain.jsonl"}).status, 0);
  const std::string want = read_bytes(dir.str() + "/PLAIN.MEM");
  for (int n : {1, 2, 0}) {
    SCOPED_TRACE(std::to_string(n) + " processors");
    Pinned pinned(n);
    if (!pinned.ok()) GTEST_SKIP() << "fewer than " << n << " processors";
    RunResult r = run_import(dir.str(), {"-o", "OUT.MEM", "padded.jsonl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(read_bytes(dir.str() + "/OUT.MEM") == want);
  }
}

}  // namespace
}  // namespace kalvo
