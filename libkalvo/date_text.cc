#include "date_text.h"

#include <cstdint>

namespace kalvo {
namespace {

constexpr double kEpoch = 2305508.0;    // 1 March 1600
constexpr double kLastDay = 5373484.0;  // 31 December 9999
// The blank mark is 1.0E+100, recognised by its base-10 logarithm being
// 100.0. The doubles whose logarithm, correctly rounded, is 100.0 are the
// 169 from 84 steps below 1.0E+100 to 84 above it, and glibc's log10 gives
// the same ones. Comparing with the two ends gives that answer on every
// host, whatever its log10 and its floating-point registers do: on i386's
// x87, log10's result comes back in 80 bits, and 1.0E+100's is not 100.0.
constexpr double kBlankFirst = 0x1.249ad2594c329p+332;  // 1.0E+100 less 84 steps
constexpr double kBlankLast = 0x1.249ad2594c3d1p+332;   // 1.0E+100 plus 84 steps

constexpr std::uint32_t kFourCenturies = 146097;  // days

DateText fixed_text(const char (&s)[kDateTextSize + 1]) {
  DateText t;
  for (std::size_t i = 0; i < kDateTextSize; ++i) t[i] = s[i];
  return t;
}

void put2(char* p, std::uint32_t v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
}

// Inline, so that date_text's fixed texts come straight from the tests
// here, with no kind to test again.
inline CivilDate civil_date_of(double value) {
  // The blank mark, and the few doubles next to it whose logarithm rounds
  // to 100. Ordinary dates fail the first comparison.
  if (value >= kBlankFirst && value <= kBlankLast) return {DateKind::kBlank, 0, 0, 0};
  if (value < kEpoch) return {DateKind::kEarly, 0, 0, 0};
  // Far dates, +inf and NaN (which fails every comparison) stop here.
  if (!(value < kLastDay + 1.0)) return {DateKind::kFar, 0, 0, 0};

  // Whole days since 1 March 1600; the fraction (a time of day) is dropped
  // first, so it can never move a date. The subtraction is exact.
  auto days = static_cast<std::uint32_t>(value - kEpoch);
  // Years counted from March put each leap day at the end of its year.
  // The days split into centuries, a century's days into years and a
  // year's days into months, the last two by fixed-point multiplications
  // rather than divisions (Neri and Schneider, "Euclidean affine functions
  // and their application to calendar algorithms", 2022).
  std::uint32_t n1 = 4 * days + 3;
  std::uint32_t century = n1 / kFourCenturies;
  std::uint32_t day_of_century = n1 % kFourCenturies / 4;
  std::uint64_t p2 = std::uint64_t{2939745} * (4 * day_of_century + 3);
  auto year_of_century = static_cast<std::uint32_t>(p2 >> 32);
  std::uint32_t day_of_year = static_cast<std::uint32_t>(p2) / 2939745 / 4;  // 0 is 1 March
  std::uint32_t n3 = 2141 * day_of_year + 197913;
  std::uint32_t month = n3 >> 16;  // 3 is March, 14 February
  std::uint32_t day = (n3 & 0xFFFF) / 2141 + 1;
  std::uint32_t year = 1600 + 100 * century + year_of_century;
  if (day_of_year >= 306) {  // January and February belong to the next year
    month -= 12;
    ++year;
  }

  return {DateKind::kDate, day, month, year};
}

}  // namespace

CivilDate civil_date(double value) { return civil_date_of(value); }

DateText date_text(double value) {
  CivilDate c = civil_date_of(value);
  switch (c.kind) {
    case DateKind::kBlank:
      return fixed_text("  -  -    ");
    case DateKind::kEarly:
      return fixed_text("00-00-0000");
    case DateKind::kFar:
      return fixed_text("**-**-****");
    case DateKind::kDate:
      break;
  }
  DateText t;
  put2(&t[0], c.day);
  t[2] = '-';
  put2(&t[3], c.month);
  t[5] = '-';
  put2(&t[6], c.year / 100);
  put2(&t[8], c.year % 100);
  return t;
}

}  // namespace kalvo
