// Wildcard patterns on the command line, expanded to directory entries.
#ifndef KALVO_FE_WILDCARD_H_
#define KALVO_FE_WILDCARD_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libkalvo_fe/command_line.h"

namespace kalvo {

// A pattern compiled for matching many names: * is any run of characters,
// dots and the empty run included, ? exactly one character, and letters
// match without regard to ASCII case. Matching a name of n bytes against a
// pattern of m bytes costs O(n * (m / 64 + 1)), with no backtracking.
struct CompiledPattern {
  std::size_t states = 0;              // pattern length after folding runs of *
  std::size_t words = 0;               // 64-bit words per state set
  std::vector<std::uint64_t> accepts;  // per byte value: states it advances
  std::vector<std::uint64_t> stars;    // states that are a *
};

CompiledPattern compile_pattern(std::string_view pattern);
// When steps is not null, the count of 64-bit words that the match went
// through is added to it: words * (2 * n + 1) at most, for the fuzzer to
// bound the work by the inputs rather than by the clock.
bool pattern_matches(const CompiledPattern& p, std::string_view name, std::size_t* steps = nullptr);
bool wildcard_match(std::string_view pattern, std::string_view name);

// Lists the entries of the directory that prefix names ("" for the current
// one), leaving out ".", ".." and hidden entries. Returns false when the
// directory cannot be read.
using ListDirectoryFn = bool (*)(const std::string& prefix, std::vector<std::string>& names);

// The argument list: each word that holds * or ? and no opening quote is
// replaced by the matching entries of its directory, prefixed with the
// pattern's directory part as typed (up to the last \, / or : before the
// first wildcard) and sorted by their bytes. A pattern with no match, or
// whose directory part ends in a colon anywhere but the second character,
// stays as typed.
std::vector<std::string> expand_words(const std::vector<Word>& words, ListDirectoryFn list);

}  // namespace kalvo

#endif  // KALVO_FE_WILDCARD_H_
