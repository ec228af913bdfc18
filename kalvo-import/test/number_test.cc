// Numbers read from their text: the nearest double, bit for bit what
// std::from_chars gives, whichever way the text is read; and the texts that
// are no JSON number refused.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include "record.h"

namespace kalvo {
namespace {

// The bits are compared rather than the doubles because == takes 0 and -0 as equal, so a lost sign
// in "-0" would pass.
std::uint64_t bits_from_chars(const std::string& s) {
  double d = 0;
  std::from_chars(s.data(), s.data() + s.size(), d);
  return std::bit_cast<std::uint64_t>(d);
}

// ASSERT_TRUE leaves only this helper, so after a refused text the caller goes on to the next one.
void expect_as_from_chars(const std::string& s) {
  double d = 0;
  ASSERT_TRUE(parse_number(s.data(), s.size(), d)) << s;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(d), bits_from_chars(s)) << s;
}

// Some of these lie exactly halfway between two doubles: 9007199254740993 is 2^53 + 1, and the tie
// goes to the even neighbour, 9007199254740992. Leading zeros ("01") must be read too, though
// JSON's grammar has none.
TEST(ImportNumbers, AreTheNearestDoubles) {
  for (const char* s : {"0",
                        "-0",
                        "0.0",
                        "-0.000",
                        "37",
                        "-2094.58",
                        "0.1",
                        "0.3",
                        "2.675",
                        "1.005",
                        "9.995",
                        "123456789012345",
                        "-999999999999999",
                        "0.000000000000001",
                        "12345678.9012345",
                        "1234567890123456",
                        "7.666666666666667",
                        "9007199254740993",
                        "1e22",
                        "1.5e-300",
                        "01",
                        "00012.50",
                        "4503599627370497.5"})
    expect_as_from_chars(s);
  // Decimals of 1 to 17 digits, the point anywhere.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    int digits = 1 + static_cast<int>(random() % 17);
    std::string s = random() % 2 ? "-" : "";
    std::string d;
    for (int k = 0; k < digits; ++k) d += static_cast<char>('0' + random() % 10);
    // The point may fall at either end, and then none is written: "123" with point 1 gives "1.23",
    // with 0 or 3 plain "123". So no text here starts or ends with a point.
    std::size_t point = random() % (d.size() + 1);
    s.append(d, 0, point);
    if (point > 0 && point < d.size()) s += '.';
    s.append(d, point, std::string::npos);
    expect_as_from_chars(s);
  }
}

// These are not held against std::from_chars, which takes ".5", "inf" and "nan". "1 " and "1-"
// begin with a good number: the whole length must be the number.
TEST(ImportNumbers, OtherTextsAreRefused) {
  for (const char* s :
       {"", "-", "+1", ".5", "-.5", "1.2.3", "1-", "0x10", "inf", "nan", "1 ", "--1"}) {
    double d = 0;
    EXPECT_FALSE(parse_number(s, std::char_traits<char>::length(s), d)) << s;
  }
}

}  // namespace
}  // namespace kalvo
