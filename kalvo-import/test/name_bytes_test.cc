// The word-at-a-time checks of names and texts against the byte-by-byte
// rule, for every byte value at every place of every length they take.
#include <gtest/gtest.h>

#include <string>

#include "code_page_encoder.h"
#include "edit.h"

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

}  // namespace
}  // namespace kalvo
