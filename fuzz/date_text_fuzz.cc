// Converts arbitrary doubles (each 8 bytes of the input, little-endian) to
// date text, and checks each against what the value calls for:
//  - the blank mark (1.0E+100, or a neighbour whose logarithm rounds to 100)
//    gives "  -  -    ";
//  - anything before day 2305508 (1 March 1600) gives "00-00-0000";
//  - days past 5373484 (31 December 9999), +inf and NaN give "**-**-****";
//  - every other value gives the civil date of its whole day, computed here
//    by std::chrono.
// That every call is quick is not timed here (a busy machine would make
// any clock bound fire): date_text has no loop over the value at all, only
// comparisons and a fixed run of multiplications and divisions, so its work
// is the same for every input; a hang would still be libFuzzer's timeout.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "date_text.h"

namespace {

std::string expected(double v) {
  if (v > 1e99 && std::log10(v) == 100.0) return "  -  -    ";
  if (v < 2305508.0) return "00-00-0000";
  if (std::isnan(v) || v >= 5373485.0) return "**-**-****";
  using namespace std::chrono;
  // Julian day 2440588 is 1970-01-01, day 0 of sys_days.
  long day = static_cast<long>(std::trunc(v)) - 2440588;
  year_month_day ymd{sys_days{days{day}}};
  char text[32];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(ymd.day()),
                static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
  return text;
}

void check(double v) {
  kalvo::DateText t = kalvo::date_text(v);
  std::string got(t.begin(), t.end());
  std::string want = expected(v);
  if (got != want) {
    std::fprintf(stderr, "date_text(%.17g) gave \"%s\", want \"%s\"\n", v, got.c_str(),
                 want.c_str());
    std::abort();
  }
}

std::uint64_t load_u64le(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    double v;
    std::uint64_t bits = load_u64le(data + i);
    std::memcpy(&v, &bits, sizeof v);
    check(v);
    // Whole day numbers are the common case; reach them from any input.
    if (std::isfinite(v)) check(std::trunc(std::fmod(std::fabs(v), 4e6)) + 2e6);
  }
  return 0;
}
