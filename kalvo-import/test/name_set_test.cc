// The names of a file, checked for a second variable of one name: within a
// file only, over the first names of the file, in a table that a new file
// does not clear.
#include "name_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kalvo {
namespace {

std::string nth_name(std::size_t i) {
  std::string name = "N";
  name += std::to_string(i);
  return name;
}

TEST(NameSet, TellsANameSeenBeforeInItsFileOnly) {
  NameSet s;
  EXPECT_EQ(name_set_note(s, "TOTAL"), NameSeen::kFirst);
  EXPECT_EQ(name_set_note(s, "TOTA"), NameSeen::kFirst);
  EXPECT_EQ(name_set_note(s, "TOTALE"), NameSeen::kFirst);
  EXPECT_EQ(name_set_note(s, "total"), NameSeen::kFirst);
  EXPECT_EQ(name_set_note(s, "TOTAL"), NameSeen::kAgain);
  name_set_next_file(s);
  EXPECT_EQ(name_set_note(s, "TOTAL"), NameSeen::kFirst);
  EXPECT_EQ(name_set_note(s, "TOTA"), NameSeen::kFirst);
  EXPECT_EQ(name_set_note(s, "TOTA"), NameSeen::kAgain);
}

// Thousands of names share slots of the table: each is still told apart.
// Past the first names of a file the check stops, and a name too long for
// a header is not checked.
TEST(NameSet, ChecksTheFirstNamesOfAFile) {
  NameSet s;
  for (int file = 0; file < 2; ++file) {
    SCOPED_TRACE(file);
    const std::size_t last = kNameSetNames - 1;
    for (std::size_t i = 0; i < last; ++i)
      ASSERT_EQ(name_set_note(s, nth_name(i)), NameSeen::kFirst) << i;
    for (std::size_t i = 0; i < last; ++i)
      ASSERT_EQ(name_set_note(s, nth_name(i)), NameSeen::kAgain) << i;
    EXPECT_EQ(name_set_note(s, nth_name(last)), NameSeen::kFirst);
    // The table holds its names: the check of the file stops.
    EXPECT_EQ(name_set_note(s, nth_name(kNameSetNames)), NameSeen::kNotChecked);
    EXPECT_EQ(name_set_note(s, nth_name(0)), NameSeen::kNotChecked);
    name_set_next_file(s);
  }
  const std::string longest(kNameSetNameMax, 'x');
  EXPECT_EQ(name_set_note(s, longest), NameSeen::kFirst);
  EXPECT_EQ(name_set_note(s, longest), NameSeen::kAgain);
  std::string longer = longest;
  longer += 'x';
  EXPECT_EQ(name_set_note(s, longer), NameSeen::kNotChecked);
}

// The files' numbers start again after the last: the table is cleared then,
// so an old file's names are not taken for the new one's.
TEST(NameSet, FileNumbersThatStartAgainClearTheTable) {
  NameSet s;
  ASSERT_EQ(name_set_note(s, "A"), NameSeen::kFirst);
  s.file = UINT32_MAX;
  name_set_next_file(s);
  ASSERT_EQ(s.file, 1u);
  EXPECT_EQ(name_set_note(s, "A"), NameSeen::kFirst);
}

}  // namespace
}  // namespace kalvo
