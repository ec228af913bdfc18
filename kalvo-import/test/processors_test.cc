// kalvo-import on one and on two processors, where it reads jsonl on one
// thread and with two workers: the same bytes and the same messages as on
// a machine of many.
#include <gtest/gtest.h>
#include <sched.h>

#include <string>

#include "memfile_builder.h"
#include "run_import.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

// While it lives, this thread (and the programs it starts) may run on only
// the first n of the processors it had.
class Pinned {
 public:
  explicit Pinned(int n) {
    sched_getaffinity(0, sizeof saved_, &saved_);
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

// A few MiB of jsonl: variables of every kind, some that no typed put
// writes.
std::string mixed_file(int n) {
  std::string f;
  for (int i = 0; i < n; ++i) {
    std::string name = "V" + std::to_string(i);
    switch (i % 4) {
      case 0:
        add_character(f, name, "text " + std::to_string(i), i % 3 == 0 ? 40 : 12);
        break;
      case 1:
        add_numeric(f, name, i * 0.25 - 1000, 12, 2);
        break;
      case 2:
        add_date(f, i % 7 == 0 ? "v" + std::to_string(i) : name, 2440000 + i % 30000);
        break;
      default:
        add_logical(f, name, i % 2);
    }
  }
  return f + "\x1a";
}

TEST(ImportProcessors, JsonlOnOneAndTwoComesBackByteForByte) {
  const std::string original = mixed_file(50000);
  TempDir dir;
  dir.put("X.MEM", original);
  RunOptions to_file;
  to_file.stdout_to = StdoutTo::kFile;
  to_file.stdout_file = dir.str() + "/x.jsonl";
  ASSERT_EQ(run_export(dir.str(), {"--raw", "--format=jsonl", "X.MEM"}, to_file).status, 0);
  for (int n : {1, 2}) {
    SCOPED_TRACE(std::to_string(n) + " processors");
    Pinned pinned(n);
    if (!pinned.ok()) GTEST_SKIP() << "fewer than " << n << " processors";
    RunResult i = run_import(dir.str(), {"-o", "Y.MEM", "x.jsonl"});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_TRUE(read_bytes(dir.str() + "/Y.MEM") == original);
  }
}

TEST(ImportProcessors, JsonlErrorsFarInAreTheSameOnOneAndTwo) {
  std::string lines;
  for (int i = 1; i <= 40000; ++i)
    lines += "{\"file\":\"A.MEM\",\"name\":\"N" + std::to_string(i) +
             "\",\"type\":\"N\",\"width\":10,\"decimals\":2,\"value\":" + std::to_string(i) + "}\n";
  const std::string bad =
      "{\"file\":\"A.MEM\",\"name\":\"D\",\"type\":\"D\",\"value\":\"2023-02-30\"}\n";
  TempDir dir;
  dir.put("in.jsonl", lines + bad + lines);
  for (int n : {1, 2}) {
    SCOPED_TRACE(std::to_string(n) + " processors");
    Pinned pinned(n);
    if (!pinned.ok()) GTEST_SKIP() << "fewer than " << n << " processors";
    RunResult r = run_import(dir.str(), {"-o", "OUT.MEM", "in.jsonl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kalvo-import: in.jsonl:40001:1: variable D: bad date '2023-02-30'\n");
    EXPECT_EQ(read_bytes(dir.str() + "/OUT.MEM"), "<none>");
  }
}

}  // namespace
}  // namespace kalvo
