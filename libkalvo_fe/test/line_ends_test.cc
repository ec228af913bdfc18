#include "libkalvo_fe/line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace kalvo {
namespace {

std::string expand(const std::string& in) {
  std::string out(2 * in.size(), '?');
  out.resize(expand_line_ends(in.data(), in.size(), out.data()));
  return out;
}

TEST(ExpandLineEnds, EveryLineFeedBecomesCrLf) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"no line end", "no line end"},
      {"a\n", "a\r\n"},
      {"\n\n\n", "\r\n\r\n\r\n"},    // the worst case doubles
      {"a\r\nb\n", "a\r\r\nb\r\n"},  // a stored CR stays: CR CR LF
      {std::string("x\0\ny", 4), std::string("x\0\r\ny", 5)},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace kalvo
