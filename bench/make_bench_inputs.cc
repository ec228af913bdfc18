// Writes the benchmark inputs into a folder:
//   BIG.MEM            big_vars variables of the benchmark mix
//   MID.MEM            mid_vars variables, for instruction counts
//   EMPTY.MEM          no variables: the cost of starting up
//   few/m00000.mem ... few_files small files with lower-case names
//   many/m00000.mem ... many_files such files
// Usage: make_bench_inputs DIR [big_vars mid_vars few_files many_files]
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_inputs.h"
#include "memfile_builder.h"

namespace {

constexpr std::size_t kSmallFileVars = 8;  // two of each kind

bool write_mix(const std::string& path, std::size_t count, std::size_t first = 0) {
  return kalvo::testing::write_streamed(path, count, [first](std::string& block, std::size_t i) {
    kalvo::bench::add_bench_variable(block, first + i);
  });
}

bool write_small_files(const std::string& dir, std::size_t count) {
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  for (std::size_t k = 0; k < count; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/m%05zu.mem", k);
    if (!write_mix(dir + name, kSmallFileVars, k * kSmallFileVars)) return false;
  }
  return true;
}

std::size_t count_arg(int argc, char** argv, int i, std::size_t fallback) {
  return argc > i ? std::strtoull(argv[i], nullptr, 10) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_bench_inputs DIR [big_vars mid_vars few_files many_files]\n");
    return 2;
  }
  std::string dir = argv[1];
  std::size_t big = count_arg(argc, argv, 2, 1000000);
  std::size_t mid = count_arg(argc, argv, 3, 100000);
  std::size_t few = count_arg(argc, argv, 4, 10000);
  std::size_t many = count_arg(argc, argv, 5, 20000);
  bool ok = write_mix(dir + "/BIG.MEM", big) && write_mix(dir + "/MID.MEM", mid) &&
            write_mix(dir + "/EMPTY.MEM", 0) && write_small_files(dir + "/few", few) &&
            write_small_files(dir + "/many", many);
  if (!ok) {
    std::fprintf(stderr, "make_bench_inputs: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
