// The options of kalvo-export's command line and how each takes its value
// (options.cc reads the words, option_apply.cc the values).
#ifndef KALVO_EXPORT_OPTION_KEYS_H_
#define KALVO_EXPORT_OPTION_KEYS_H_

#include <string>

#include "options.h"

namespace kalvo {

enum class Key : unsigned char {
  kFormat,
  kEncoding,
  kTable,
  kOutput,
  kDelimiter,
  kNoHeader,
  kNull,
  kVariables,
  kRound,
  kRaw,
  kNoCreate,
  kDropTable,
  kSqlDialect,
  kStrict,
  kGuessEncoding,
  kHelp,
  kVersion,
};

// What parse_options knows beyond Options while it reads the words.
struct ParseState {
  bool tsv = false;            // the last --format was tsv
  bool delimiter_set = false;  // --delimiter was given
  unsigned given = 0;          // bit 1 << Key of each option given
};

// Applies one option's value. Returns false (with options.problem set) when
// it is bad.
bool apply_option(Options& options, ParseState& state, Key key, const std::string& value);

// The checks that need every option: returns the problem, or "".
std::string finish_options(Options& options, const ParseState& state);

}  // namespace kalvo

#endif  // KALVO_EXPORT_OPTION_KEYS_H_
