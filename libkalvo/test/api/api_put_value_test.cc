// kalvo_header_edit and kalvo_put_value: a stored header with its typed
// fields edited, every other byte kept, and the value written for its type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api_test_util.h"
#include "kalvo.h"

namespace {

using kalvo_test::read_bytes;
using kalvo_test::Sink;
using kalvo_test::sink_write;

// A header as a real file leaves it: leftovers of memory in every byte the
// typed fields do not cover.
void leftover_header(unsigned char h[32], unsigned char type) {
  // Each filler byte differs (0xA0 to 0xBF), so a byte that is cleared, moved or overwritten shows
  // up in a comparison with the copy taken before the edit.
  for (int i = 0; i < 32; ++i) h[i] = static_cast<unsigned char>(0xA0 + i);
  h[0] = 'O';
  h[1] = 'L';
  h[2] = 'D';
  // The NUL ends the name after three letters; bytes 4 to 10 of the 11-byte name field keep their
  // filler.
  h[3] = 0;
  h[11] = static_cast<unsigned char>(type | 0x80);
}

TEST(ApiHeaderEdit, EditsOnlyTheTypedFields) {
  unsigned char h[32], before[32];
  leftover_header(h, 'N');
  std::memcpy(before, h, 32);
  // Type -1 leaves the type byte alone. The name goes in as given: its lower case stays, where the
  // typed puts would fold it.
  ASSERT_EQ(kalvo_header_edit(h, -1, "lower_ab_1", 12, 3), KALVO_OK);
  // Ten letters and one NUL fill the field, so the filler behind the old, shorter name is gone.
  // The explicit length keeps the NUL in the expected string.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 11), std::string("lower_ab_1\0", 11));
  EXPECT_EQ(h[11], before[11]);
  EXPECT_EQ(h[16], 12);
  EXPECT_EQ(h[17], 3);
  for (int i : {12, 13, 14, 15, 18, 19, 20, 25, 31}) EXPECT_EQ(h[i], before[i]) << i;
  // NULL keeps the name; an 11-byte name fills the field.
  ASSERT_EQ(kalvo_header_edit(h, 'L', nullptr, 1, 0), KALVO_OK);
  EXPECT_EQ(h[0], 'l');
  // The type is passed as a plain 7-bit letter and the edit sets bit 7 itself.
  EXPECT_EQ(h[11], 'L' | 0x80);
  ASSERT_EQ(kalvo_header_edit(h, -1, "ABCDEFGHIJK", 1, 0), KALVO_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 11), "ABCDEFGHIJK");
  ASSERT_EQ(kalvo_header_edit(h, -1, "", 1, 0), KALVO_OK);
  EXPECT_EQ(h[0], 0);
}

// For type C the two bytes hold one length, low byte first, that counts the closing NUL: decimals
// * 256 + width + 1. The type comes from the header here, as each call passes -1.
TEST(ApiHeaderEdit, CharacterWidthAndDecimalsAreTheStoredLength) {
  unsigned char h[32];
  leftover_header(h, 'C');
  ASSERT_EQ(kalvo_header_edit(h, -1, nullptr, 43, 1), KALVO_OK);  // 1 * 256 + 43 + 1
  EXPECT_EQ(h[16], 44);
  EXPECT_EQ(h[17], 1);
  ASSERT_EQ(kalvo_header_edit(h, -1, nullptr, -1, 0), KALVO_OK);  // the empty text's NUL alone
  EXPECT_EQ(h[16], 0);
  EXPECT_EQ(h[17], 0);
  // 255 * 256 + 254 + 1 is 65535, the most two bytes can hold.
  ASSERT_EQ(kalvo_header_edit(h, -1, nullptr, 254, 255), KALVO_OK);
  EXPECT_EQ(h[16], 0xFF);
  EXPECT_EQ(h[17], 0xFF);
}

// The range of the width hangs on the type in force after the edit. Type C takes -1 to 254, since
// 1 is added before the byte is stored; the header's own N takes 0 to 255. So -1 is refused for N,
// and 255 for C.
TEST(ApiHeaderEdit, RefusesFieldsOutOfRangeAndChangesNothing) {
  struct Case {
    int type;
    const char* name;
    int width, decimals;
    int status;
  } cases[] = {
      {-1, "TWELVE_BYTES", 1, 0, KALVO_ERR_NAME}, {-1, nullptr, 256, 0, KALVO_ERR_VALUE},
      {-1, nullptr, -1, 0, KALVO_ERR_VALUE},      {-1, nullptr, 0, 256, KALVO_ERR_VALUE},
      {'C', nullptr, -2, 0, KALVO_ERR_VALUE},     {'C', nullptr, 255, 0, KALVO_ERR_VALUE},
      {'C', nullptr, 0, 256, KALVO_ERR_VALUE},    {128, nullptr, 1, 0, KALVO_ERR_VALUE},
      {-2, nullptr, 1, 0, KALVO_ERR_VALUE},
  };
  for (const Case& c : cases) {
    unsigned char h[32], before[32];
    leftover_header(h, 'N');
    std::memcpy(before, h, 32);
    EXPECT_EQ(kalvo_header_edit(h, c.type, c.name, c.width, c.decimals), c.status)
        << c.type << " " << c.width << " " << c.decimals;
    EXPECT_EQ(std::memcmp(h, before, 32), 0);
  }
  EXPECT_EQ(kalvo_header_edit(nullptr, 'N', "A", 1, 0), KALVO_ERR_ARGUMENT);
}

TEST(ApiPutValue, WritesEachTypesValueAfterTheHeaderAsGiven) {
  Sink sink;
  kalvo_writer* w = nullptr;
  ASSERT_EQ(kalvo_create_callback(sink_write, &sink, &w), KALVO_OK);
  unsigned char c[32], n[32], d[32], l[32], x[32];
  leftover_header(c, 'C');
  // The width that reads back is 44, but byte 16 holds 45: 256 + 44 + 1 = 301 value bytes.
  ASSERT_EQ(kalvo_header_edit(c, -1, nullptr, 300 - 256, 1), KALVO_OK);  // 300 + 1 stored
  leftover_header(n, 'N');
  leftover_header(d, 'D');
  leftover_header(l, 'L');
  leftover_header(x, 'X');
  EXPECT_EQ(kalvo_put_value(w, c, "Smith", 5, 0), KALVO_OK);
  EXPECT_EQ(kalvo_put_value(w, n, nullptr, 0, -2.5), KALVO_OK);
  EXPECT_EQ(kalvo_put_value(w, d, nullptr, 0, 2451545), KALVO_OK);
  EXPECT_EQ(kalvo_put_value(w, l, nullptr, 0, -1), KALVO_OK);
  // A letter the format does not define has no value, so both the text and the number are ignored
  // and the header goes out alone.
  EXPECT_EQ(kalvo_put_value(w, x, "ignored", 7, 1), KALVO_OK);
  ASSERT_EQ(kalvo_commit(w), KALVO_OK);
  kalvo_test::ReadAll all = read_bytes(sink.bytes);
  ASSERT_EQ(all.vars.size(), 5u);
  EXPECT_EQ(all.vars[0].header, std::string(reinterpret_cast<char*>(c), 32));
  // The five letters are padded with NULs to the 301 bytes the header announces.
  EXPECT_EQ(all.vars[0].value, "Smith" + std::string(296, '\0'));
  EXPECT_EQ(all.vars[0].width, 44);
  EXPECT_EQ(all.vars[0].decimals, 1);
  EXPECT_EQ(all.vars[1].header, std::string(reinterpret_cast<char*>(n), 32));
  // -2.5 is the double 0xC004000000000000, so its two nonzero bytes come last.
  EXPECT_EQ(all.vars[1].value, std::string("\0\0\0\0\0\0\x04\xc0", 8));  // little-endian
  EXPECT_EQ(all.vars[2].number, 2451545);
  EXPECT_EQ(all.vars[3].value, std::string("\x01", 1));
  EXPECT_EQ(all.vars[4].value, "");
  EXPECT_EQ(sink.bytes.size(), 5 * 32 + 301 + 8 + 8 + 1u);
}

TEST(ApiPutValue, RefusesATextThatDoesNotFitAndWritesNothing) {
  Sink sink;
  kalvo_writer* w = nullptr;
  ASSERT_EQ(kalvo_create_callback(sink_write, &sink, &w), KALVO_OK);
  unsigned char c[32];
  leftover_header(c, 'C');
  ASSERT_EQ(kalvo_header_edit(c, -1, nullptr, 4, 0), KALVO_OK);  // a stored length of 5
  // A refused put leaves the writer usable: the put of "Smith" below still succeeds.
  EXPECT_EQ(kalvo_put_value(w, c, "Smiths", 6, 0), KALVO_ERR_VALUE);
  // Three bytes would fit in five; the NUL inside the text is what gets it refused.
  EXPECT_EQ(kalvo_put_value(w, c, "a\0b", 3, 0), KALVO_ERR_VALUE);
  EXPECT_EQ(kalvo_put_value(w, c, nullptr, 1, 0), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_put_value(w, nullptr, "", 0, 0), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_put_value(w, c, "Smith", 5, 0), KALVO_OK);  // fills it: no NUL
  ASSERT_EQ(kalvo_put_tail(w, "\x1a", 1), KALVO_OK);
  // Once a tail is written no variable may follow, yet the commit still succeeds.
  EXPECT_EQ(kalvo_put_value(w, c, "", 0, 0), KALVO_ERR_STATE);
  ASSERT_EQ(kalvo_commit(w), KALVO_OK);
  // 32 + 5 + 1 bytes: not even a header came out of the refused puts.
  EXPECT_EQ(sink.bytes, std::string(reinterpret_cast<char*>(c), 32) + "Smith\x1a");
  EXPECT_EQ(kalvo_put_value(nullptr, c, "", 0, 0), KALVO_ERR_ARGUMENT);
}

}  // namespace
