/*
 * Makes each benchmark variable from its index alone, with no random state or counter, so index i
 * gives the same name and value in every run.
 */
#include "bench_inputs.h"

#include <cstdio>

#include "memfile_builder.h"

namespace kalvo::bench {

double bench_number(std::size_t i) {
  switch (i % 4) {
    case 0:
      return static_cast<double>((i * 7919) % 10000000) / 100.0;
    case 1:
      return static_cast<double>((i * 37) % 100000);
    case 2:
      return -static_cast<double>((i * 104729) % 1000000) / 100.0;
    default:
      return static_cast<double>(i % 30000) / 3.0;
  }
}

void add_bench_variable(std::string& file, std::size_t i) {
  char name[16];
  // The modulus keeps the name at eight characters.
  std::snprintf(name, sizeof name, "%c%07zu", "CNDL"[i % 4], i % 10000000);
  switch (i % 4) {
    case 0: {
      char text[32];
      std::snprintf(text, sizeof text, "Customer %07zu", i % 10000000);
      testing::add_character(file, name, text, 17);
      break;
    }
    case 1:
      // Here i % 4 is 1, so passing i would pick the same form of number each time; i / 4 steps
      // through all four, as 1, 5, 9, 13 become 0, 1, 2, 3.
      testing::add_numeric(file, name, bench_number(i / 4), 12, 2);
      break;
    case 2:
      testing::add_date(file, name, 2440000.0 + static_cast<double>((i * 13) % 30000));
      break;
    default:
      testing::add_logical(file, name, i % 3 != 0 ? 1 : 0);
      break;
  }
}

}  // namespace kalvo::bench
