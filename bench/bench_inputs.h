// The variables the benchmarks list, made with the memory-file builder.
#ifndef KALVO_BENCH_BENCH_INPUTS_H_
#define KALVO_BENCH_BENCH_INPUTS_H_

#include <cstddef>
#include <string>

namespace kalvo::bench {

// Appends variable i of the benchmark mix: by i % 4 a character variable
// with a 16-byte text, a numeric, a date or a logical. The numbers cycle
// through amounts in cents, whole numbers, negative amounts and thirds: all
// have at most 16 significant digits, so printf("%f") shows them as kalvo
// does and the two listings can be compared byte for byte.
void add_bench_variable(std::string& file, std::size_t i);

// The value of the i-th numeric variable of the mix.
double bench_number(std::size_t i);

}  // namespace kalvo::bench

#endif  // KALVO_BENCH_BENCH_INPUTS_H_
