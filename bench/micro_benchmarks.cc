// Micro-benchmarks of the hot path: date text, fixed notation, and the
// record walk over a memory file held in memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "kalvo.h"
#include "libkalvo_fe/fixed_notation.h"
#include "libkalvo_fe/text_out.h"
#include "record_walk.h"

namespace {

using kalvo::bench::add_bench_variable;
using kalvo::bench::bench_number;

// The 4096 day numbers are built before the timed loop, so only kalvo_date_text is measured.
void BM_DateText(benchmark::State& state) {
  std::vector<double> days(4096);
  // Steps of 977 wrap once past 3067976, spreading the days over 2305508 to at most 5373483, the
  // range stdio_lister.cc prints as real dates. No input takes the shortcut for blank or
  // out-of-range dates.
  for (std::size_t i = 0; i < days.size(); ++i)
    days[i] = 2305508.0 + static_cast<double>((i * 977) % 3067976);
  std::size_t i = 0;
  char text[10];
  for (auto _ : state) {
    // Masking with 4095 wraps the index without a division; it works only because the table size
    // is a power of two.
    kalvo_date_text(days[i++ & 4095], text);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateText);

void run_fixed(benchmark::State& state, const std::vector<double>& values) {
  char out[kalvo::kFixedMaxSize];
  // The mask needs a non-empty table whose size is a power of two, as values_of returns; any other
  // size would skip entries, and an empty one would index out of bounds.
  std::size_t i = 0, mask = values.size() - 1;
  for (auto _ : state) {
    std::size_t n = kalvo::format_fixed(values[i++ & mask], out);
    // Both the length and the characters are kept alive, so the compiler cannot drop part of the
    // formatting.
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}

// The fixed seed gives every run the same values, which keeps timings comparable. The table is
// finished before run_fixed starts its loop, so generation is not timed.
std::vector<double> values_of(double (*make)(std::size_t, std::mt19937_64&)) {
  std::mt19937_64 rng(42);
  std::vector<double> v(4096);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = make(i, rng);
  return v;
}

void BM_FixedNotation_BenchMix(benchmark::State& state) {
  run_fixed(state, values_of([](std::size_t i, std::mt19937_64&) { return bench_number(i); }));
}
BENCHMARK(BM_FixedNotation_BenchMix);

void BM_FixedNotation_Whole(benchmark::State& state) {
  run_fixed(state, values_of([](std::size_t, std::mt19937_64& r) {
              return static_cast<double>(r() % 1000000);
            }));
}
BENCHMARK(BM_FixedNotation_Whole);

// Amounts from 0.00 to 999999.99: a draw of 12345 becomes 123.45.
void BM_FixedNotation_Cents(benchmark::State& state) {
  run_fixed(state, values_of([](std::size_t, std::mt19937_64& r) {
              return static_cast<double>(r() % 100000000) / 100.0;
            }));
}
BENCHMARK(BM_FixedNotation_Cents);

// Draws the exponent uniformly, so each power of ten is equally likely; a uniform draw up to 1e9
// would put about 90% of values above 1e8.
double magnitude(std::mt19937_64& r, double low_exp, double high_exp) {
  return std::pow(10.0, std::uniform_real_distribution<double>(low_exp, high_exp)(r));
}

// Doubles with all 17 digits in play, from 1e-3 to 1e9, either sign.
void BM_FixedNotation_Random(benchmark::State& state) {
  run_fixed(state, values_of([](std::size_t, std::mt19937_64& r) {
              double m = magnitude(r, -3.0, 9.0);
              return (r() & 1) != 0 ? -m : m;
            }));
}
BENCHMARK(BM_FixedNotation_Random);

// Magnitudes far from the common range, up to 1e300.
void BM_FixedNotation_Extreme(benchmark::State& state) {
  run_fixed(state,
            values_of([](std::size_t, std::mt19937_64& r) { return magnitude(r, -30.0, 300.0); }));
}
BENCHMARK(BM_FixedNotation_Extreme);

// A read cursor over a string it does not own; the string must outlive it.
struct Memory {
  const std::string* data;
  std::size_t pos;
};

// Hands out at most cap bytes and advances: with 100 bytes left and a cap of 64 it returns 64,
// then 36, then 0 at the end.
long fill_from(void* ctx, unsigned char* dst, std::size_t cap) {
  auto* m = static_cast<Memory*>(ctx);
  std::size_t n = m->data->size() - m->pos;
  if (n > cap) n = cap;
  std::memcpy(dst, m->data->data() + m->pos, n);
  m->pos += n;
  return static_cast<long>(n);
}

int discard(void*, const char*, std::size_t) { return 0; }

// The walk over 100,000 variables of the benchmark mix, read through a
// callback and written through a 64 KiB output block as the program does.
void BM_RecordWalk(benchmark::State& state) {
  constexpr std::size_t kVars = 100000;
  std::string file;
  for (std::size_t i = 0; i < kVars; ++i) add_bench_variable(file, i);
  static char out_block[64 * 1024];
  for (auto _ : state) {
    // Each pass needs a fresh cursor; a used one would already be at the end and the walk would
    // list nothing.
    Memory m{&file, 0};
    kalvo::TextOut out;
    kalvo::out_init(out, discard, nullptr, out_block, sizeof out_block);
    if (kalvo::list_source(fill_from, &m, out) != KALVO_OK) state.SkipWithError("no reader");
    kalvo::out_flush(out);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kVars));
  // Counts the bytes of the memory file read, not those of the listing.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_RecordWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
