// Matches an arbitrary name against an arbitrary pattern. The input is a
// 16-bit little-endian pattern length, the pattern, then the name. Checks:
//  - a compiled pattern and the one-shot match agree;
//  - on inputs small enough, the result is that of a plain memoised
//    recursion over the two texts;
//  - the match's work, the 64-bit words it goes through (counted by the
//    matcher, not timed: a busy machine slows a run but adds no steps), is
//    at most (2 * name length + 1) times the words of a pattern's state
//    set, which backtracking would exceed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "libkalvo_fe/wildcard.h"

namespace {

unsigned char upper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// * is any run, ? any one byte, every other byte itself without regard to
// ASCII case. memo: 0 unknown, 1 no, 2 yes.
bool reference(std::string_view p, std::string_view s, std::size_t i, std::size_t j,
               std::vector<char>& memo) {
  char& m = memo[i * (s.size() + 1) + j];
  if (m != 0) return m == 2;
  bool r;
  if (i == p.size())
    r = j == s.size();
  else if (p[i] == '*')
    r = reference(p, s, i + 1, j, memo) || (j < s.size() && reference(p, s, i, j + 1, memo));
  else if (j == s.size())
    r = false;
  else if (p[i] == '?' ||
           upper(static_cast<unsigned char>(p[i])) == upper(static_cast<unsigned char>(s[j])))
    r = reference(p, s, i + 1, j + 1, memo);
  else
    r = false;
  m = r ? 2 : 1;
  return r;
}

[[noreturn]] void fail(const char* what, std::string_view p, std::string_view s) {
  std::fprintf(stderr, "wildcard_fuzz: %s\n  pattern (%zu bytes): %.*s\n  name (%zu bytes): %.*s\n",
               what, p.size(), static_cast<int>(p.size()), p.data(), s.size(),
               static_cast<int>(s.size()), s.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t plen = static_cast<std::size_t>(data[0] | (data[1] << 8));
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  if (plen > rest.size()) plen = rest.size();
  std::string_view pattern = rest.substr(0, plen);
  std::string_view name = rest.substr(plen);

  kalvo::CompiledPattern compiled = kalvo::compile_pattern(pattern);
  std::size_t steps = 0;
  bool matched = kalvo::pattern_matches(compiled, name, &steps);
  // A state per pattern byte at most (runs of * fold), and the accepting one.
  std::size_t words = (pattern.size() + 1) / 64 + 1;
  if (steps > (2 * name.size() + 1) * words) fail("matching took too many steps", pattern, name);

  if (kalvo::wildcard_match(pattern, name) != matched)
    fail("compiled and one-shot match differ", pattern, name);

  if (pattern.size() <= 400 && name.size() <= 400) {
    std::vector<char> memo((pattern.size() + 1) * (name.size() + 1), 0);
    if (reference(pattern, name, 0, 0, memo) != matched)
      fail(matched ? "matched, the reference does not" : "did not match, the reference does",
           pattern, name);
  }
  return 0;
}
