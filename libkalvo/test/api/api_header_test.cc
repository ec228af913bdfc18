// The type letter and value size of a header without a reader, and which
// letters the format defines, as the reader and its variables tell them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kalvo.h"
#include "memfile_builder.h"

namespace {

using kalvo::testing::add_header;

TEST(ApiHeader, ValueSizeAndTypeOfAHeader) {
  const struct {
    unsigned char type, width, decimals;
    std::size_t size;
  } cases[] = {
      {'C', 13, 0, 13}, {'C', 44, 1, 300},     {'C', 0xFF, 0xFF, 65535}, {'C' | 0x80, 2, 0, 2},
      {'C', 0, 0, 0},   {'N', 10, 2, 8},       {'N' | 0x80, 0, 0, 8},    {'D', 8, 0, 8},
      {'L', 1, 0, 1},   {'L' | 0x80, 9, 9, 1}, {'X', 200, 200, 0},       {0, 5, 5, 0},
      {'c', 5, 0, 0},   {'C' ^ 0x20, 1, 0, 0},
  };
  for (const auto& c : cases) {
    std::string h;
    add_header(h, "NAME", c.type, c.width, c.decimals);
    const auto* header = reinterpret_cast<const unsigned char*>(h.data());
    EXPECT_EQ(kalvo_value_size(header), c.size) << int{c.type};
    EXPECT_EQ(kalvo_header_type(header), c.type & 0x7F) << int{c.type};
  }
}

// Every value of the type byte: bit 7 aside, only C, N, D and L are known,
// to the reader, to its variable and to the stateless test alike.
TEST(ApiHeader, TypeKnownOnEveryLetter) {
  for (int b = 0; b < 256; ++b) {
    int letter = b & 0x7F;
    int known = letter == 'C' || letter == 'N' || letter == 'D' || letter == 'L';
    EXPECT_EQ(kalvo_type_known(b), b < 0x80 && known) << b;
    std::string f;
    add_header(f, "V", static_cast<std::uint8_t>(b), 1, 0);
    f.append(8, '\1');  // enough for any value, and then a tail
    kalvo_reader* r = nullptr;
    ASSERT_EQ(kalvo_open_memory(f.data(), f.size(), &r), KALVO_OK);
    const kalvo_var* v;
    ASSERT_EQ(kalvo_next(r, &v), KALVO_OK);
    EXPECT_EQ(kalvo_var_type_known(v), known) << b;
    EXPECT_EQ(kalvo_suspect(r, nullptr, nullptr), known ? 0 : KALVO_SUSPECT_TYPE) << b;
    kalvo_close(r);
  }
  EXPECT_EQ(kalvo_type_known(-1), 0);
  EXPECT_EQ(kalvo_type_known('C' + 256), 0);
}

}  // namespace
