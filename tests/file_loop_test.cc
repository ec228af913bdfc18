#include "file_loop.h"

#include <gtest/gtest.h>

namespace kalvo {
namespace {

TEST(WorkingName, ExtensionAndCaseTable) {
  const struct {
    const char* arg;
    const char* name;
  } cases[] = {
      {"vars", "VARS.MEM"},
      {"VARS.MEM", "VARS.MEM"},
      {"notes", "NOTES.MEM"},
      {"ab.c", "AB.C.MEM"},  // short words always get the extension
      {"a.b", "A.B.MEM"},
      {"abcde.x", "ABCDE.X"},
      {"..\\data\\vars", "..\\DATA\\VARS"},  // a dot in the directory part counts
      {"../data/vars", "../DATA/VARS"},
      {"data/vars", "DATA/VARS.MEM"},
      {"", ".MEM"},
      {"x", "X.MEM"},
      {"Mixed_Case-9", "MIXED_CASE-9.MEM"},
      {"\xe9t\xe9", "\xe9T\xe9.MEM"},  // bytes of 0x80 and above stay
      {"nomatch*.zzz", "NOMATCH*.ZZZ"},
  };
  for (const auto& c : cases) EXPECT_EQ(working_name(c.arg), c.name) << c.arg;
}

TEST(WorkingName, HasNoLengthLimit) {
  std::string arg(300, 'a');
  EXPECT_EQ(working_name(arg), std::string(300, 'A') + ".MEM");
}

}  // namespace
}  // namespace kalvo
