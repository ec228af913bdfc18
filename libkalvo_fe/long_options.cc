/*
 * Walks the words left to right, sending options to the caller's handler as a key and a value and
 * appending the other words to operands. Words that start with two dashes are looked up by long
 * name, those with one dash letter by letter. The step the handler returns decides whether the
 * walk goes on. A problem ends it at once, and options already handled and operands already
 * appended stay as they are.
 */
#include "libkalvo_fe/long_options.h"

#include <string_view>

namespace kalvo {
namespace {

const LongOption* by_letter(const LongOption* table, std::size_t count, char c) {
  for (std::size_t i = 0; i < count; ++i)
    if (table[i].letter != 0 && table[i].letter == c) return &table[i];
  return nullptr;
}

// The long option that name is, or is the only one to start with.
const LongOption* by_long_name(const LongOption* table, std::size_t count, std::string_view name,
                               bool& ambiguous) {
  const LongOption* found = nullptr;
  ambiguous = false;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view full = table[i].name;
    // A full match wins at once, even if longer names seen earlier already set ambiguous; the
    // caller reads that flag only on a null result.
    if (full == name) return &table[i];
    if (!name.empty() && full.substr(0, name.size()) == name) {
      if (found) ambiguous = true;
      found = &table[i];
    }
  }
  return ambiguous ? nullptr : found;
}

}  // namespace

std::string parse_long_options(const std::vector<Word>& words, const LongOption* table,
                               std::size_t count, OptionHandler handle, void* ctx,
                               std::vector<Word>& operands) {
  bool only_operands = false;
  std::string problem;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i].text;
    if (only_operands || w.size() < 2 || w[0] != '-') {
      operands.push_back(words[i]);
      continue;
    }
    if (w == "--") {
      only_operands = true;
      continue;
    }
    if (w[1] == '-') {
      std::size_t eq = w.find('=');
      // For "--name=5" eq is 6, so 4 characters are taken; without '=' the npos count takes the
      // rest.
      std::string_view name = std::string_view(w).substr(2, eq == std::string::npos ? eq : eq - 2);
      bool ambiguous;
      const LongOption* o = by_long_name(table, count, name, ambiguous);
      if (!o) {
        std::string shown = w.substr(0, eq);
        return ambiguous ? "option '" + shown + "' is ambiguous"
                         : "unrecognized option '" + shown + "'";
      }
      std::string value;
      if (o->takes_value) {
        if (eq != std::string::npos) {
          value = w.substr(eq + 1);
        } else if (i + 1 < words.size()) {
          // Advancing i consumes the value, so the outer loop won't read it again as an option or
          // operand.
          value = words[++i].text;
        } else {
          return std::string("option '--") + o->name + "' requires an argument";
        }
      } else if (eq != std::string::npos) {
        return std::string("option '--") + o->name + "' doesn't allow an argument";
      }
      OptionStep step = handle(ctx, o->key, value, problem);
      if (step == OptionStep::kBad) return problem;
      if (step == OptionStep::kStop) return "";
      continue;
    }
    // Short options, clustered: -hV, -fcsv, -f csv.
    for (std::size_t k = 1; k < w.size(); ++k) {
      const LongOption* o = by_letter(table, count, w[k]);
      if (!o) return std::string("invalid option -- '") + w[k] + "'";
      std::string value;
      if (o->takes_value) {
        if (k + 1 < w.size()) {
          value = w.substr(k + 1);
        } else if (i + 1 < words.size()) {
          value = words[++i].text;
        } else {
          return std::string("option requires an argument -- '") + o->letter + "'";
        }
        // The rest of the word was the value, so this ends the cluster loop.
        k = w.size();
      }
      OptionStep step = handle(ctx, o->key, value, problem);
      if (step == OptionStep::kBad) return problem;
      if (step == OptionStep::kStop) return "";
    }
  }
  return "";
}

}  // namespace kalvo
