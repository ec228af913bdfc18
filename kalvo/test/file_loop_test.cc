#include "file_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libkalvo_fe/files.h"
#include "libkalvo_fe/working_name.h"
#include "temp_dir.h"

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

std::string read_through_open(const std::string& name) {
  int handle = open_memory_file(name);
  if (handle < 0) return "<not opened>";
  std::string bytes;
  unsigned char block[64];
  long n;
  while ((n = read_memory_file(&handle, block, sizeof block)) > 0)
    bytes.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(n));
  close_memory_file(handle);
  return bytes;
}

// A directory read to find one name answers for the rest of the run, ahead
// of the exact open: a file that turns up under the exact name afterwards
// is not seen.
TEST(OpenMemoryFile, DirectoryReadOnceAnswersAheadOfExactName) {
  TempDir dir;
  dir.put("vars.mem", "lower");
  std::string name = dir.str() + "/VARS.MEM";
  EXPECT_EQ(read_through_open(name), "lower");
  dir.put("VARS.MEM", "exact");
  EXPECT_EQ(read_through_open(name), "lower");
  EXPECT_EQ(read_through_open(dir.str() + "/vars.mem"), "lower");
}

// Every letter from a to z is matched without regard to case, both on the
// first search and once the directory is known.
TEST(OpenMemoryFile, EveryLetterIsFoundInEitherCase) {
  TempDir dir;
  dir.put("abcdefghijklmnopqrstuvwxyz.mem", "letters");
  std::string name = dir.str() + "/ABCDEFGHIJKLMNOPQRSTUVWXYZ.MEM";
  EXPECT_EQ(read_through_open(name), "letters");
  EXPECT_EQ(read_through_open(name), "letters");
}

// A spelling that exists wins even when another entry of the same folded
// name comes first in byte order.
TEST(OpenMemoryFile, ExactSpellingAmongSeveralWinsAfterDirectoryRead) {
  TempDir dir;
  dir.put("vars.mem", "lower");
  dir.put("Vars.mem", "mixed");
  EXPECT_EQ(read_through_open(dir.str() + "/VARS.MEM"), "mixed");
  EXPECT_EQ(read_through_open(dir.str() + "/vars.mem"), "lower");
  EXPECT_EQ(read_through_open(dir.str() + "/vARS.MEM"), "mixed");
}

// A directory is read once, however its path is spelled: what it held then
// answers for every spelling.
TEST(ListDirectory, ReadOnceWhateverItsSpelling) {
  TempDir dir;
  dir.put("sub/a.mem", "");
  std::vector<std::string> first, second;
  ASSERT_TRUE(list_directory(dir.str() + "/sub", first));
  dir.put("sub/b.mem", "");
  ASSERT_TRUE(list_directory(dir.str() + "/./SUB", second));
  EXPECT_EQ(first, std::vector<std::string>{"a.mem"});
  EXPECT_EQ(second, first);
}

}  // namespace
}  // namespace kalvo
