// The word-at-a-time checks of names and texts, and the decoding of hex
// text 16 digits at a time, against the byte-by-byte rule, for every byte
// value at every place of every length they take.
#include <gtest/gtest.h>

#include <string>

#include "code_page_encoder.h"
#include "edit.h"
#include "record.h"

namespace kalvo {
namespace {

TEST(ImportNameBytes, LowerCaseIsFoundAtEveryPlaceAndNotPastTheName) {
  for (std::size_t len = 1; len <= 11; ++len) {
    for (std::size_t at = 0; at < len; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string s(len, 'A');
        s[at] = static_cast<char>(b);
        VarName name;
        name.set("zzzzzzzzzzz", 11);  // a longer name before: its bytes stay past the end
        name.set(s.data(), s.size());
        ASSERT_EQ(name.has_lower_case(), b >= 'a' && b <= 'z')
            << "len " << len << " at " << at << " byte " << b;
      }
    }
  }
  VarName empty;
  empty.set("", 0);
  EXPECT_FALSE(empty.has_lower_case());
}

TEST(ImportNameBytes, AsciiIsToldAtEveryPlaceAndNotPastTheText) {
  for (bool plain : {false, true}) {
    for (std::size_t len = 1; len <= 20; ++len) {
      for (std::size_t at = 0; at < len; ++at) {
        for (int b = 0; b < 256; ++b) {
          // Bytes that would fail follow the text: only its own are read.
          std::string s(len, 'A');
          s[at] = static_cast<char>(b);
          s += std::string(8, '\xFF');
          bool want = b < 0x80 && !(plain && (b == 0 || b == 0x7F));
          ASSERT_EQ(is_ascii(s.data(), len, plain), want)
              << "plain " << plain << " len " << len << " at " << at << " byte " << b;
        }
      }
    }
    EXPECT_TRUE(is_ascii("\xFF", 0, plain));
  }
}

// Every byte at every place of hex texts short and long (the long ones go
// through vector code): a digit of either case gives its value, any other
// byte is named in the problem, and the first of two bad bytes is named.
TEST(ImportHexBytes, EveryByteAtEveryPlace) {
  auto digit_value = [](int b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    return -1;
  };
  for (std::size_t len : {2u, 6u, 32u, 64u, 70u}) {
    for (std::size_t at = 0; at < len; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string hex(len, '7');
        hex[at] = static_cast<char>(b);
        std::string out;
        std::string problem = hex_to_bytes(hex.data(), hex.size(), out);
        int v = digit_value(b);
        if (v < 0) {
          ASSERT_EQ(problem, std::string("bad hex digit '") + static_cast<char>(b) + "'")
              << "len " << len << " at " << at << " byte " << b;
          ASSERT_EQ(out, "");
          continue;
        }
        ASSERT_EQ(problem, "") << "len " << len << " at " << at << " byte " << b;
        std::string want(len / 2, '\x77');
        want[at / 2] = static_cast<char>(at % 2 == 0 ? v << 4 | 7 : 0x70 | v);
        ASSERT_EQ(out, want) << "len " << len << " at " << at << " byte " << b;
      }
    }
  }
  std::string out;
  EXPECT_EQ(hex_to_bytes("0x1g", 4, out), "bad hex digit 'x'");
  EXPECT_EQ(hex_to_bytes("abc", 3, out), "odd number of hex digits");
}

}  // namespace
}  // namespace kalvo
