#include "memfile_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kalvo {
namespace {

struct HeaderBytes {
  unsigned char b[kHeaderSize] = {};
};

HeaderBytes header_of(unsigned char type, unsigned char width, unsigned char decimals) {
  HeaderBytes h;
  std::memcpy(h.b, "VAR", 3);
  h.b[kTypeOffset] = type;
  h.b[kWidthOffset] = width;
  h.b[kDecimalsOffset] = decimals;
  return h;
}

// What each type byte means for the value that follows and for the columns
// that show it. Bit 7 never counts, and a letter without a value has size 0,
// so the next header follows at once.
TEST(MemfileFormat, TypeValueSizeAndShownColumns) {
  struct {
    unsigned char type, width, decimals;
    unsigned char letter;
    std::size_t size;
    int shown_width, shown_decimals;
  } cases[] = {
      {'C', 11, 0, 'C', 11, 10, 0},
      {'C' | 0x80, 0x10, 0x01, 'C', 0x110, 15, 1},  // the 16-bit stored length
      {'C', 0, 0, 'C', 0, -1, 0},
      {'N', 10, 2, 'N', 8, 10, 2},
      {'N' | 0x80, 255, 255, 'N', 8, 255, 255},
      {'D', 8, 0, 'D', 8, 8, 0},
      {'L' | 0x80, 1, 0, 'L', 1, 1, 0},
      {'X', 7, 3, 'X', 0, 7, 3},
      {0, 4, 0, 0, 0, 4, 0},
      {0x80, 4, 0, 0, 0, 4, 0},
      {'c', 5, 0, 'c', 0, 5, 0},  // lower case is another letter
  };
  for (const auto& c : cases) {
    HeaderBytes h = header_of(c.type, c.width, c.decimals);
    EXPECT_EQ(header_type(h.b), c.letter) << int(c.type);
    EXPECT_EQ(value_size(h.b), c.size) << int(c.type);
    EXPECT_EQ(shown_width(h.b), c.shown_width) << int(c.type);
    EXPECT_EQ(shown_decimals(h.b), c.shown_decimals) << int(c.type);
  }
}

// The name ends at its first NUL, or fills all 11 bytes; what follows the
// NUL (leftovers in real files) never counts.
TEST(MemfileFormat, NameLength) {
  for (std::size_t n = 0; n <= kNameSize; ++n) {
    HeaderBytes h = header_of('N', 10, 0);
    std::memset(h.b, 'A', kNameSize);
    if (n < kNameSize) h.b[n] = 0;
    if (n + 1 < kNameSize) h.b[n + 1] = 'Z';
    h.b[kTypeOffset] = 'N';
    EXPECT_EQ(header_name_length(h.b), n);
  }
}

}  // namespace
}  // namespace kalvo
