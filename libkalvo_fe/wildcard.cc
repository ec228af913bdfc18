#include "libkalvo_fe/wildcard.h"

#include <algorithm>

namespace kalvo {
namespace {

unsigned char fold(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

void set_bit(std::uint64_t* set, std::size_t i) { set[i / 64] |= std::uint64_t{1} << (i % 64); }

bool has_bit(const std::vector<std::uint64_t>& set, std::size_t i) {
  return (set[i / 64] >> (i % 64)) & 1;
}

// Adds to set every state that a * at an active state reaches without
// consuming anything. Runs of * are folded, so one step is enough.
void close_over_stars(std::vector<std::uint64_t>& set, const std::vector<std::uint64_t>& stars,
                      std::size_t& steps) {
  std::uint64_t carry = 0;
  for (std::size_t w = 0; w < set.size(); ++w, ++steps) {
    std::uint64_t s = set[w] & stars[w];
    std::uint64_t next_carry = s >> 63;
    set[w] |= (s << 1) | carry;
    carry = next_carry;
  }
}

}  // namespace

CompiledPattern compile_pattern(std::string_view pattern) {
  std::string folded;
  for (char c : pattern)
    if (c != '*' || folded.empty() || folded.back() != '*') folded += static_cast<char>(fold(c));

  CompiledPattern p;
  p.states = folded.size();
  // State i means the first i pattern bytes have been matched; state
  // `states` is the accepting one.
  p.words = (p.states + 1) / 64 + 1;
  // One row of p.words words per byte value: bit i in row b says that byte b moves state i to i +
  // 1.
  p.accepts.assign(256 * p.words, 0);
  p.stars.assign(p.words, 0);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(folded[i]);
    if (c == '*') {
      set_bit(p.stars.data(), i);
    } else if (c == '?') {
      for (int b = 0; b < 256; ++b) set_bit(&p.accepts[b * p.words], i);
    } else {
      set_bit(&p.accepts[c * p.words], i);
      // The pattern is folded to upper case but names are not, so a letter is entered under both
      // its cases.
      if (c >= 'A' && c <= 'Z') set_bit(&p.accepts[(c - 'A' + 'a') * p.words], i);
    }
  }
  return p;
}

bool pattern_matches(const CompiledPattern& p, std::string_view name, std::size_t* steps) {
  std::size_t done = 0;
  std::vector<std::uint64_t> active(p.words, 0), next(p.words, 0);
  active[0] = 1;
  close_over_stars(active, p.stars, done);
  for (char ch : name) {
    const std::uint64_t* adv = &p.accepts[static_cast<unsigned char>(ch) * p.words];
    std::uint64_t carry = 0;
    bool any = false;
    for (std::size_t w = 0; w < p.words; ++w, ++done) {
      std::uint64_t moved = active[w] & adv[w];
      // A * consumes the byte and stays; a matching byte moves one state on.
      next[w] = (active[w] & p.stars[w]) | (moved << 1) | carry;
      carry = moved >> 63;
      any |= next[w] != 0;
    }
    active.swap(next);
    if (!any) break;  // no state is left: the name does not match
    close_over_stars(active, p.stars, done);
  }
  if (steps != nullptr) *steps += done;
  return has_bit(active, p.states);
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  return pattern_matches(compile_pattern(pattern), name);
}

std::vector<std::string> expand_words(const std::vector<Word>& words, ListDirectoryFn list) {
  std::vector<std::string> args;
  std::vector<std::string> entries, found;
  for (const Word& w : words) {
    std::size_t first = w.text.find_first_of("*?");
    if (w.quoted || first == std::string::npos) {
      args.push_back(w.text);
      continue;
    }
    // Searches back from the first wildcard; a separator after it stays in the pattern as an
    // ordinary byte.
    std::size_t sep = w.text.find_last_of("\\/:", first);
    // A colon is a drive letter's only as the second character.
    if (sep != std::string::npos && w.text[sep] == ':' && sep != 1) {
      args.push_back(w.text);
      continue;
    }
    std::size_t rest = sep == std::string::npos ? 0 : sep + 1;
    std::string prefix = w.text.substr(0, rest);
    CompiledPattern p = compile_pattern(std::string_view(w.text).substr(rest));
    entries.clear();
    found.clear();
    if (list(prefix, entries)) {
      for (const std::string& e : entries)
        if (pattern_matches(p, e)) found.push_back(prefix + e);
    }
    if (found.empty()) {
      args.push_back(w.text);
      continue;
    }
    // Sorts only this word's matches, so the words keep their order; a name matched by two words
    // appears twice.
    std::sort(found.begin(), found.end());
    for (std::string& f : found) args.push_back(std::move(f));
  }
  return args;
}

}  // namespace kalvo
