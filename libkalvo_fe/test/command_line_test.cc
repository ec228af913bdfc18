#include "libkalvo_fe/command_line.h"

#include <gtest/gtest.h>

namespace kalvo {
namespace {

// Words as text, with a leading '!' on those that held an opening quote.
std::vector<std::string> split(std::string_view raw) {
  std::vector<std::string> out;
  for (const Word& w : split_command_line(raw)) out.push_back((w.quoted ? "!" : "") + w.text);
  return out;
}

using V = std::vector<std::string>;

TEST(SplitCommandLine, RulesTable) {
  const struct {
    std::string_view raw;
    V words;
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {"a b", {"a", "b"}},
      {"  a \t\t b  ", {"a", "b"}},  // runs of blanks are one separation
      {"a\tb", {"a", "b"}},
      {"a\rb c", {"a"}},                            // read up to the first CR
      {std::string_view("a b\0c", 5), {"a", "b"}},  // or NUL
      {"\"a b\" c", {"!a b", "c"}},
      {"x\"a b\"y", {"!xa by"}},
      {"\"open to the end", {"!open to the end"}},
      {"\"open \t end  ", {"!open \t end  "}},
      {"\"\"", {"!"}},  // quotes alone: an empty word
      {"\"\" \"\"", {"!", "!"}},
      {"a \"\" b", {"a", "!", "b"}},
      {"\"a\"\"b\"", {"!ab"}},           // no doubled-quote escape
      {"\\\"a", {"\"a"}},                // odd backslashes: literal quote
      {"\\\\\"a b\"", {"!\\a b"}},       // even: n/2 backslashes, quote opens
      {"\\\\\\\"a", {"\\\"a"}},          // three: one backslash, literal quote
      {"\\\\\\\\\"x\"", {"!\\\\x"}},     // four: two backslashes, quote opens
      {"\"a \\\" b\"", {"!a \" b"}},     // literal quote keeps the stretch open
      {"a\\b\\\\c\\", {"a\\b\\\\c\\"}},  // backslashes before other bytes stay
      {"..\\data\\vars", {"..\\data\\vars"}},
      {"\"*.mem\"", {"!*.mem"}},
      {"*.mem", {"*.mem"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.raw), c.words) << c.raw;
}

TEST(AfterProgramName, QuotedAndUnquotedNames) {
  const struct {
    std::string_view raw, rest;
  } cases[] = {
      {"kalvo.exe a b", " a b"},
      {"kalvo", ""},
      {"\"C:\\Program Files\\kalvo.exe\" \"*.mem\"", " \"*.mem\""},
      {"\"C:\\dir\\kalvo.exe\"x y", "x y"},
      {"C:\\dir\\ka\"lvo.exe\" a", " a"},  // unquoted: up to the first blank
      {"\"unterminated", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(after_program_name(c.raw), c.rest) << c.raw;
}

}  // namespace
}  // namespace kalvo
