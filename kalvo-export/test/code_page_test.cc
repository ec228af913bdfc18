// The code pages come from the platform's converter: known bytes give their
// characters, undefined ones U+FFFD, and what is no single-byte code page
// is refused.
#include "libkalvo_fe/code_page.h"

#include <gtest/gtest.h>

namespace kalvo {
namespace {

// Some bytes recur on several pages, so that one page taken for another fails: 0xA5 is U+00D1 in
// CP850, U+0105 in CP852 and U+0435 in CP866.
TEST(CodePage, KnownBytesGiveTheirCharacters) {
  const struct {
    const char* page;
    unsigned char byte;
    char32_t expected;
  } cases[] = {
      {"CP437", 0xDA, 0x250C},      {"CP437", 0xC4, 0x2500},      {"CP437", 0xBF, 0x2510},
      {"CP437", 0xB3, 0x2502},      {"CP437", 0xC9, 0x2554},      {"CP437", 0xCD, 0x2550},
      {"CP437", 0x81, 0x00FC},      {"CP437", 0xE1, 0x00DF},      {"CP437", 'A', 'A'},
      {"CP850", 0x9B, 0x00F8},      {"CP850", 0xD5, 0x0131},      {"CP850", 0xA5, 0x00D1},
      {"CP852", 0xA5, 0x0105},      {"CP852", 0x9B, 0x0164},      {"CP852", 0xD5, 0x0147},
      {"CP866", 0x80, 0x0410},      {"CP866", 0xE0, 0x0440},      {"CP866", 0xA5, 0x0435},
      {"CP1251", 0xC0, 0x0410},     {"CP1252", 0x80, 0x20AC},     {"CP1252", 0x81, 0xFFFD},
      {"ISO-8859-1", 0xA4, 0x00A4}, {"ISO-8859-1", 0x80, 0x0080},
  };
  for (const auto& c : cases) {
    CodePage page;
    // ASSERT, not EXPECT: the points mean nothing unless the page was loaded.
    ASSERT_EQ(load_code_page(c.page, page), "") << c.page;
    EXPECT_EQ(static_cast<unsigned>(page.point[c.byte]), static_cast<unsigned>(c.expected))
        << c.page << " byte " << static_cast<int>(c.byte);
  }
}

// ISO-8859-1 gives each byte the code point of the same number, controls included, so this checks
// all 256 entries without a table of expected values.
TEST(CodePage, Latin1KeepsEveryByte) {
  CodePage page;
  ASSERT_EQ(load_code_page("ISO-8859-1", page), "");
  for (int b = 0; b < 256; ++b) EXPECT_EQ(static_cast<int>(page.point[b]), b);
}

// The first name is unknown; the other two are real encodings, but their characters can take
// several bytes, which a table with one point per byte cannot hold.
TEST(CodePage, NoSingleByteCodePageIsRefused) {
  CodePage page;
  EXPECT_NE(load_code_page("NO-SUCH-PAGE", page), "");
  EXPECT_NE(load_code_page("UTF-8", page), "");
  EXPECT_NE(load_code_page("UTF-16", page), "");
}

}  // namespace
}  // namespace kalvo
