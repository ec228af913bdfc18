// The command line of kalvo-export: words in, what to do out.
#ifndef KALVO_EXPORT_OPTIONS_H_
#define KALVO_EXPORT_OPTIONS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "libkalvo_fe/command_line.h"

namespace kalvo {

enum class Format : unsigned char { kJson, kJsonl, kCsv, kSql };

// The SQL that the output is for: standard (SQLite, PostgreSQL), MySQL's
// (MariaDB, MySQL), or PostgreSQL's, whose rows go in a COPY.
enum class SqlDialect : unsigned char { kStandard, kMysql, kPostgresql };

enum class Action : unsigned char {
  kExport,      // export the files
  kHelp,        // print the usage on standard output
  kVersion,     // print the version
  kUsageError,  // print problem and the short usage on standard error
};

// The longest text --null takes.
inline constexpr std::size_t kNullMax = 40;

struct Options {
  Action action = Action::kExport;
  Format format = Format::kJson;  // TSV is kCsv with a tab for delimiter
  std::string encoding = "CP437";
  std::string table = "memvars";
  std::string output;  // the file to write; empty for standard output
  // CSV
  char delimiter = ',';
  bool header = true;
  std::string null_text;  // UTF-8, as typed
  // SQL
  bool create_table = true;
  bool drop_table = false;
  SqlDialect dialect = SqlDialect::kStandard;
  // Every format
  std::vector<std::string> variables;  // the name patterns; empty for all
  bool round = false;
  bool raw = false;         // the stored bytes too, in hex (json, jsonl, csv)
  std::vector<Word> files;  // the file words, unexpanded, in order; "-" is standard input
  std::string problem;      // for kUsageError: what is wrong, without the program's name

  bool guess_encoding = false;  // --guess-encoding: print each file's guessed page
  bool strict = false;          // --strict: a file with an odd type letter is an error
  // The warnings for options given that do nothing for the chosen format,
  // without the program's name ("warning: --null has no effect: ...").
  std::vector<std::string> warnings;
};

// Reads GNU-style options from the words: --format=F, --format F, -f F and
// -fF (likewise --encoding/-e, --table/-t, --output/-o), --help/-h,
// --version/-V, --strict, the long-only options of kHelpText, and
// unambiguous abbreviations of the long names. --delimiter wins over the tab
// that --format=tsv sets, whatever their order. Options
// may come anywhere before "--"; every word after it, and every word that
// does not start with '-' (a lone "-" too), is a file. When an option is
// repeated the last one wins. The first --help, --version or problem met
// decides the action; with neither, no file at all is a problem. The
// encoding is not checked here: only the platform's converter can tell.
// Format names are read without regard to ASCII case.
Options parse_options(const std::vector<Word>& words);

// "Usage: kalvo-export [--format=...] ... FILE...\n" and the hint to --help.
extern const char kShortUsage[];
// What --help prints.
extern const char kHelpText[];

}  // namespace kalvo

#endif  // KALVO_EXPORT_OPTIONS_H_
