/*
 * Computes two tables at compile time, small integers and month-day pairs, so that the header's
 * inline writers can copy a ready block of fixed size and step on by the length in use. The put
 * functions write at p and return the new end, so the caller must have room for the whole block,
 * padding included. Rounding works on decimal text rather than on the binary value. A null text is
 * stored once in the style, and put_null copies it for each value without a text of its own.
 */
#include "value_text.h"

#include <charconv>

#include "libkalvo_fe/fixed_notation.h"
#include "put.h"
#include "shortest_number.h"

namespace kalvo {
namespace {

constexpr SmallNumbers make_small_numbers() {
  SmallNumbers s{};
  for (int v = -1; v <= 255; ++v) {
    char* t = s.text[v + 1];
    int n = 0;
    if (v < 0) {
      t[n++] = '-';
      t[n++] = '1';
    } else {
      if (v >= 100) t[n++] = static_cast<char>('0' + v / 100);
      if (v >= 10) t[n++] = static_cast<char>('0' + v / 10 % 10);
      t[n++] = static_cast<char>('0' + v % 10);
    }
    s.len[v + 1] = static_cast<unsigned char>(n);
  }
  return s;
}

constexpr MonthDays make_month_days() {
  MonthDays m{};
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day < 32; ++day) {
      char* t = m.text[month * 32 + day];
      t[0] = '-';
      t[1] = static_cast<char>('0' + month / 10);
      t[2] = static_cast<char>('0' + month % 10);
      t[3] = '-';
      t[4] = static_cast<char>('0' + day / 10);
      t[5] = static_cast<char>('0' + day % 10);
    }
  }
  return m;
}

}  // namespace

// The extern declarations in the header give these constants external linkage; a constexpr at
// namespace scope without one would be local to this file.
constexpr SmallNumbers kSmallNumbers = make_small_numbers();
constexpr MonthDays kMonthDays = make_month_days();

char* put_count(char* p, std::size_t v) { return std::to_chars(p, p + 24, v).ptr; }

char* put_special(char* p, Special s) {
  // Padded to 4 bytes each, and copied whole: nan, inf, -inf, or nothing.
  static constexpr char kText[4][4] = {
      {0, 0, 0, 0}, {'n', 'a', 'n', 0}, {'i', 'n', 'f', 0}, {'-', 'i', 'n', 'f'}};
  static constexpr unsigned char kLength[4] = {0, 3, 3, 4};
  auto i = static_cast<std::size_t>(s);
  std::memcpy(p, kText[i], 4);
  return p + kLength[i];
}

double rounded_number(double d, int decimals) {
  // Room for one more digit, when a carry runs through them all (9.995 to
  // 10.00).
  char text[kFixedMaxSize + 1];
  char* s = text;
  std::size_t n = format_fixed(d, s);
  char* point = static_cast<char*>(std::memchr(s, '.', n));
  if (point == nullptr) return d;  // no fixed notation
  std::size_t keep = decimals < 6 ? static_cast<std::size_t>(decimals) : 6;
  char* cut = point + 1 + keep;  // the first digit dropped
  char* end = s + n;
  char* begin = *s == '-' ? s + 1 : s;
  // The digits decide, not the binary value: 1.005 is formatted as 1.005000 and becomes 1.01 at
  // two decimals, though the double lies slightly below it.
  if (cut < end && *cut >= '5') {
    for (char* q = cut - 1;; --q) {
      if (q < begin) {
        // The carry ran through nines only: 9.995 at two decimals is 0.00 by now, shifts to 00.00
        // and gets its leading 1, so cut moves along by one.
        std::memmove(begin + 1, begin, static_cast<std::size_t>(cut - begin));
        *begin = '1';
        ++cut;
        break;
      }
      if (*q == '.') continue;
      if (*q != '9') {
        ++*q;
        break;
      }
      *q = '0';
    }
  }
  double r = d;
  std::from_chars(s, keep == 0 ? cut - 1 : cut, r);  // without a bare point
  return r == 0 ? 0.0 : r;  // a negative that rounds to zero is shown as zero
}

void set_null_text(ValueStyle& s, const std::string& text) {
  std::memset(s.null_text, 0, sizeof s.null_text);
  s.null_len = text.size() < sizeof s.null_text - 16 ? text.size() : sizeof s.null_text - 16;
  std::memcpy(s.null_text, text.data(), s.null_len);
}

}  // namespace kalvo
