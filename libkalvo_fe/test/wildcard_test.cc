#include "libkalvo_fe/wildcard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace kalvo {
namespace {

TEST(WildcardMatch, Table) {
  const struct {
    std::string pattern;
    std::string name;
    bool match;
  } cases[] = {
      {"*.mem", "A.MEM", true},
      {"*.MEM", "a.mem", true},  // without regard to case
      {"*.mem", "a.memo", false},
      {"*", "", true},
      {"*", "any.thing.at.all", true},  // * runs over dots
      {"a*", "a", true},                // and may be empty
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b*", "xxbxxaxx", false},
      {"?", "", false},
      {"?", "x", true},
      {"?", "xy", false},
      {"??.MEM", "AB.MEM", true},
      {"??.MEM", "A.MEM", false},  // ? is exactly one character
      {"a?c", "a.c", true},
      {"***x", "x", true},
      {"*.*", "NODOT", false},
      {"é*", "é1", true},  // bytes above 0x7F match only themselves
      {"\xc9*", "\xe9", false},
      {"[ab]", "[ab]", true},  // brackets are ordinary
      {"", "", true},
      {"", "a", false},
      // 63 literals put the * on the last state of the first 64-bit word:
      // what follows it is reached only through the carry into the next.
      {std::string(63, 'a') + "*b", std::string(63, 'a') + "b", true},
      {std::string(63, 'a') + "*b", std::string(63, 'a') + "xyb", true},
      {std::string(63, 'a') + "*b", std::string(63, 'a') + "bx", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(WildcardMatch, LongInputsStayQuick) {
  std::string name(5000, 'a');
  std::string pattern;
  for (int i = 0; i < 2000; ++i) pattern += "*a";
  pattern += "b";
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(wildcard_match(pattern, name));
  EXPECT_TRUE(wildcard_match(pattern.substr(0, pattern.size() - 1), name));
  EXPECT_FALSE(wildcard_match("*" + std::string(3000, 'a') + "b", name));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A fake file system: directory prefix as typed -> entries.
std::map<std::string, std::vector<std::string>> g_dirs;

bool list_fake(const std::string& prefix, std::vector<std::string>& names) {
  auto it = g_dirs.find(prefix);
  if (it == g_dirs.end()) return false;
  names.insert(names.end(), it->second.begin(), it->second.end());
  return true;
}

std::vector<std::string> expand(std::vector<Word> words) { return expand_words(words, list_fake); }

using V = std::vector<std::string>;

TEST(ExpandWords, PatternsTable) {
  g_dirs = {
      {"", {"b.mem", "A.MEM", "a.mem", "notes.txt", "SUB"}},
      {"data\\", {"X1.MEM", "x2.mem"}},
      {"C:", {"D.MEM"}},
      {"C:\\dir/", {"E.MEM"}},
      {"ab:", {"F.MEM"}},  // found only if a colon there were taken as a prefix
      {":", {"G.MEM"}},
  };
  const struct {
    V in;
    V out;
  } cases[] = {
      {{"*.mem"}, {"A.MEM", "a.mem", "b.mem"}},                      // byte order, case-sensitive
      {{"z", "*.MEM", "y"}, {"z", "A.MEM", "a.mem", "b.mem", "y"}},  // words keep their order
      {{"?.mem"}, {"A.MEM", "a.mem", "b.mem"}},
      {{"nomatch*.zzz"}, {"nomatch*.zzz"}},  // no match: as typed
      {{"*"}, {"A.MEM", "SUB", "a.mem", "b.mem", "notes.txt"}},
      {{"data\\*.mem"}, {"data\\X1.MEM", "data\\x2.mem"}},  // prefix as typed
      {{"missing/*.mem"}, {"missing/*.mem"}},
      {{"C:*.mem"}, {"C:D.MEM"}},          // drive colon
      {{"C:\\dir/*"}, {"C:\\dir/E.MEM"}},  // nearest separator
      {{"ab:*.mem"}, {"ab:*.mem"}},        // colon elsewhere: as typed
      {{":*.mem"}, {":*.mem"}},
      {{"plain.mem"}, {"plain.mem"}},
  };
  for (const auto& c : cases) {
    std::vector<Word> words;
    for (const std::string& s : c.in) words.push_back({s, false});
    EXPECT_EQ(expand(words), c.out) << c.in[0];
  }
}

TEST(ExpandWords, QuotedPatternIsNotExpanded) {
  g_dirs = {{"", {"A.MEM", "B.MEM"}}};
  EXPECT_EQ(expand(split_command_line("\"*.mem\" *.mem")), (V{"*.mem", "A.MEM", "B.MEM"}));
  EXPECT_EQ(expand(split_command_line("x\"*\".mem")), (V{"x*.mem"}));
}

}  // namespace
}  // namespace kalvo
