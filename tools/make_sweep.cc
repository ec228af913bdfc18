// Writes memory files that sweep the values kalvo formats, for comparing the
// listings of builds for different hosts byte for byte:
//   NUMBERS.MEM  numbers: random bit patterns, short decimals, values next to
//                half millionths, powers of ten and the formatter's limits
//   DATES.MEM    dates: days across the calendar with fractions, the doubles
//                next to the blank mark and the ends, random bit patterns
//   RECORDS.MEM  every type byte, every name length, texts of many lengths
//   SMALL0.MEM ... SMALL9.MEM  small files, for a listing by wildcard
// The values come from a fixed pseudo-random sequence, so every run writes
// the same bytes. Usage: make_sweep DIR
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "memfile_builder.h"

namespace {

using namespace kalvo::testing;

// splitmix64: a fixed sequence, the same on every host.
struct Sequence {
  std::uint64_t state;
};

std::uint64_t next(Sequence& s) {
  std::uint64_t z = (s.state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A double whose magnitude has a random mantissa and a binary exponent from
// low to high.
double random_scaled(Sequence& s, int low, int high) {
  double mantissa = 1.0 + static_cast<double>(next(s) >> 12) * 0x1p-52;
  int exponent = low + static_cast<int>(next(s) % static_cast<std::uint64_t>(high - low + 1));
  return std::ldexp(mantissa, exponent);
}

// A name or a number as text: "N" and 12 gives "N12".
std::string tag(const char* prefix, long long number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld", prefix, number);
  return buf;
}

// v and the doubles up to steps either side of it.
template <typename Add>
void around(double v, int steps, Add add) {
  double lo = v;
  for (int i = 0; i < steps; ++i) lo = std::nextafter(lo, -std::numeric_limits<double>::infinity());
  for (int i = 0; i <= 2 * steps;
       ++i, lo = std::nextafter(lo, std::numeric_limits<double>::infinity()))
    add(lo);
}

std::string numbers() {
  std::string f;
  Sequence s{1};
  std::size_t n = 0;
  auto add = [&](double v) {
    auto width = static_cast<std::uint8_t>(n % 21);
    auto decimals = static_cast<std::uint8_t>(n % 7);
    add_numeric(f, tag("N", static_cast<long long>(n++ % 100000)), v, width, decimals);
  };
  // Every kind of double: subnormals, NaNs, infinities and both zeros.
  for (int i = 0; i < 20000; ++i) add(std::bit_cast<double>(next(s)));
  // Short decimals, up to nine places: the sixth place rounds on them.
  for (int i = 0; i < 20000; ++i) {
    const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    double whole = static_cast<double>(next(s) % 10000000000u);
    double v = whole / powers[next(s) % 10];
    add(next(s) % 2 ? -v : v);
  }
  // Half millionths and their neighbours, where the shortcut gives way.
  for (int i = 0; i < 5000; ++i) {
    double half = (static_cast<double>(next(s) % 1000000000000u) + 0.5) / 1e6;
    around(half, 2, add);
  }
  // Ordinary magnitudes, from a millionth to 2^64.
  for (int i = 0; i < 20000; ++i) add(random_scaled(s, -20, 64));
  // Powers of ten, the formatter's limits and the integers near 2^53.
  for (int e = -8; e <= 24; ++e) around(std::strtod(tag("1e", e).c_str(), nullptr), 3, add);
  for (double v : {5e8, 1e16, 0x1p53, 0x1p64, 0x1p80, std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min()})
    around(v, 3, add);
  return f;
}

std::string dates() {
  std::string f;
  Sequence s{2};
  std::size_t n = 0;
  auto add = [&](double v) { add_date(f, tag("D", static_cast<long long>(n++ % 100000)), v); };
  // Days from before the epoch to past 31 December 9999, with fractions.
  const double fractions[] = {0.0, 0.25, 0.5, 0.999999};
  for (double day = 2305400.0; day <= 5373600.0; day += 31.0) add(day + fractions[n % 4]);
  // The blank mark and the doubles next to it, the epoch and the last day.
  around(1e100, 100, add);
  around(2305508.0, 3, add);
  around(5373485.0, 3, add);
  // Every kind of double, and large ones that a day loop could not finish.
  for (int i = 0; i < 10000; ++i) add(std::bit_cast<double>(next(s)));
  for (int i = 0; i < 5000; ++i) add(random_scaled(s, 20, 400));
  return f;
}

std::string records() {
  std::string f;
  Sequence s{3};
  // Every type byte, each followed by random value bytes of its size: the
  // stored length for C, 8 for N and D, 1 for L, none for the others.
  for (int type = 0; type < 256; ++type) {
    auto width = static_cast<std::uint8_t>(type % 9),
         decimals = static_cast<std::uint8_t>(type % 5);
    add_header(f, tag("T", type), static_cast<std::uint8_t>(type), width, decimals);
    std::size_t size = 0;
    switch (type & 0x7F) {
      case 'C':
        size = width | decimals << 8;
        break;
      case 'N':
      case 'D':
        size = 8;
        break;
      case 'L':
        size = 1;
        break;
    }
    for (std::size_t i = 0; i < size; ++i) f += static_cast<char>(next(s) & 0xFF);
  }
  // Names of every length up to the field's 11 bytes and beyond.
  for (int len = 0; len <= 13; ++len) add_logical(f, std::string(len, 'A' + len), len % 2);
  // Texts of many lengths, with stored lengths beside and around them.
  for (unsigned len : {0u, 1u, 2u, 10u, 253u, 254u, 255u, 256u, 257u, 1000u, 4096u, 65535u}) {
    std::string text;
    for (unsigned i = 0; i < len; ++i) text += static_cast<char>(' ' + next(s) % 95);
    add_character(f, tag("C", len), text, static_cast<std::uint16_t>(len));
    add_character(f, tag("P", len), text, static_cast<std::uint16_t>(len + 1));
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sweep DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  struct {
    std::string name;
    std::string bytes;
  } files[] = {{"NUMBERS.MEM", numbers()}, {"DATES.MEM", dates()}, {"RECORDS.MEM", records()}};
  for (const auto& file : files) {
    if (!write_file(dir + "/" + file.name, file.bytes)) {
      std::fprintf(stderr, "make_sweep: cannot write %s/%s\n", dir.c_str(), file.name.c_str());
      return 1;
    }
  }
  for (int i = 0; i < 10; ++i) {
    std::string f;
    add_numeric(f, "NUM", i / 7.0);
    add_date(f, "DAY", 2451545.0 + i * 1000.5);
    add_character(f, "TEXT", std::string(static_cast<std::size_t>(i), 'x'), i + 1);
    add_logical(f, "FLAG", static_cast<std::uint8_t>(i));
    std::string path = dir + tag("/SMALL", i) + ".MEM";
    if (!write_file(path, f)) {
      std::fprintf(stderr, "make_sweep: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
