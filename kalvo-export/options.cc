/*
 * Turns the words of the command line into an Options that says what to do. parse_options gives
 * the option table and take_option to the general reader, which adds the file words to the result
 * itself and passes each option back by its key. take_option has apply_option check and store the
 * value in the Reading that all the calls share. Once the words are read, finish_options settles
 * what depends on several options together. A problem at any of these stages replaces the whole
 * result with a fresh one from usage_error.
 */
#include "options.h"

#include <string>

#include "libkalvo_fe/long_options.h"
#include "option_keys.h"

namespace kalvo {

// The usage lines are repeated at the top of kHelpText, so a change to one belongs in both.
const char kShortUsage[] =
    "Usage: kalvo-export [--format=json|jsonl|csv|tsv|sql] [--encoding=CODEPAGE] [--table=NAME] "
    "[--output=FILE] [OPTION]... [--] FILE...\n"
    "Try 'kalvo-export --help' for more information.\n";

// The defaults and limits named here are copies: json, CP437 and memvars are set in Options, and
// the 63 characters of a table name in valid_table. Changing one there means changing it here too.
const char kHelpText[] =
    "Usage: kalvo-export [--format=json|jsonl|csv|tsv|sql] [--encoding=CODEPAGE] [--table=NAME] "
    "[--output=FILE] [OPTION]... [--] FILE...\n"
    "Export the variables saved in MS-DOS memory files as JSON, JSON Lines, CSV, TSV\n"
    "or SQL, typed and in UTF-8. A FILE that exists is read as typed (a device or a\n"
    "FIFO too); any other is named as for kalvo (.mem is added, the name is\n"
    "upper-cased and found without regard to case, wildcards are expanded); '-'\n"
    "alone reads standard input. The 'file' field is the path that was opened.\n"
    "\n"
    "  -f, --format=FORMAT      json (the default): one document, an array with an\n"
    "                           object per file; jsonl: one object per variable and\n"
    "                           line; csv: a header row and one row per variable;\n"
    "                           tsv: csv with tabs; sql: CREATE TABLE and INSERTs\n"
    "  -e, --encoding=CODEPAGE  the DOS code page of the texts (default CP437), any\n"
    "                           single-byte code page that the platform converts;\n"
    "                           ISO-8859-1 keeps every byte; auto: each file's\n"
    "                           own, guessed from its names and texts (CP437,\n"
    "                           with a warning, when they tell too little); json\n"
    "                           and jsonl name it in an \"encoding\" field\n"
    "  -t, --table=NAME         the SQL table (default memvars): letters, digits and\n"
    "                           underscores, at most 63, not starting with a digit\n"
    "  -o, --output=FILE        write FILE, replacing it only when the whole export\n"
    "                           has succeeded (default: standard output)\n"
    "      --strict             a file with a type letter other than C, N, D or L\n"
    "                           is an error, and none of its records is written\n"
    "                           (without it: one warning, and all are written)\n"
    "      --guess-encoding     export nothing: print for each file the guessed code\n"
    "                           page, the language and the margin in bits over the\n"
    "                           runner-up (below 8 a weak guess), as 'FILE: CP850\n"
    "                           es 23', or 'FILE: CP437 (too little evidence)'\n"
    "      --variables=PATTERN[,PATTERN...]  only the variables whose names match,\n"
    "                           with * and ? as in file names, in any case\n"
    "      --round              numbers rounded to their decimals, as the listing\n"
    "                           shows them (not the exact value stored)\n"
    "      --raw                the stored bytes too, in hex (header, raw, tail),\n"
    "                           for kalvo-import's exact copy (not sql)\n"
    "CSV and TSV:\n"
    "      --delimiter=C        the field separator (default ',', tsv a tab)\n"
    "      --no-header          no header row\n"
    "      --null=TEXT          what a null is (default: an empty field)\n"
    "SQL:\n"
    "      --no-create          no CREATE TABLE\n"
    "      --drop-table         DROP TABLE IF EXISTS before CREATE TABLE\n"
    "      --sql-dialect=D      standard (the default: SQLite, PostgreSQL), mysql\n"
    "                           (MariaDB, MySQL) or postgresql (COPY: PostgreSQL\n"
    "                           loads it fastest)\n"
    "\n"
    "  -h, --help               print this help and exit\n"
    "  -V, --version            print the version and exit\n"
    "\n"
    "Exit status: 0 when every file was exported, 1 when a file could not be opened\n"
    "or read (the others are still exported) or the output could not be written, 2\n"
    "on bad usage.\n";

namespace {

// The key travels through the reader as a plain int, and take_option casts it back to Key.
constexpr LongOption option(const char* name, char letter, Key key, bool takes_value) {
  return {name, letter, static_cast<int>(key), takes_value};
}

// A letter of 0: a long option only.
constexpr LongOption kOptions[] = {
    option("format", 'f', Key::kFormat, true),
    option("encoding", 'e', Key::kEncoding, true),
    option("table", 't', Key::kTable, true),
    option("output", 'o', Key::kOutput, true),
    option("delimiter", 0, Key::kDelimiter, true),
    option("no-header", 0, Key::kNoHeader, false),
    option("null", 0, Key::kNull, true),
    option("variables", 0, Key::kVariables, true),
    option("round", 0, Key::kRound, false),
    option("raw", 0, Key::kRaw, false),
    option("no-create", 0, Key::kNoCreate, false),
    option("drop-table", 0, Key::kDropTable, false),
    option("sql-dialect", 0, Key::kSqlDialect, true),
    option("strict", 0, Key::kStrict, false),
    option("guess-encoding", 0, Key::kGuessEncoding, false),
    option("help", 'h', Key::kHelp, false),
    option("version", 'V', Key::kVersion, false),
};

// What the option reader's handler works on.
struct Reading {
  // The result being built; parse_options also lets the reader append the file words to its files.
  Options options;
  // Needed only until finish_options has run; it does not reach the caller.
  ParseState state;
};

// ctx must be the Reading that parse_options passes along with this function. A bad value leaves
// its message in options.problem, which is copied to problem here so that the reader can return
// it.
OptionStep take_option(void* ctx, int key, const std::string& value, std::string& problem) {
  auto& r = *static_cast<Reading*>(ctx);
  if (!apply_option(r.options, r.state, static_cast<Key>(key), value)) {
    problem = r.options.problem;
    return OptionStep::kBad;
  }
  // --help and --version end the reading: what follows them is not read.
  return r.options.action == Action::kExport ? OptionStep::kGoOn : OptionStep::kStop;
}

// Starts from the defaults, so no option applied before the problem reaches the caller: after
// "--raw --format=xml", raw is false again.
Options usage_error(std::string problem) {
  Options o;
  o.action = Action::kUsageError;
  o.problem = std::move(problem);
  return o;
}

}  // namespace

// The order of the checks decides which problem is reported when there are several: first that of
// a single word, then a conflict between options, then the lack of files.
Options parse_options(const std::vector<Word>& words) {
  Reading r;
  std::string problem = parse_long_options(words, kOptions, sizeof kOptions / sizeof kOptions[0],
                                           take_option, &r, r.options.files);
  if (!problem.empty()) return usage_error(problem);
  // Help and version leave before the later checks, so "--help" needs no file, and "--raw --round
  // --help" prints the help instead of reporting the conflict.
  if (r.options.action != Action::kExport) return r.options;
  // This call also changes the options, setting the tab of TSV and adding the warnings, so it has
  // to come before they are returned.
  if (problem = finish_options(r.options, r.state); !problem.empty()) return usage_error(problem);
  // An empty list is an error, not standard input, which has to be asked for with "-".
  if (r.options.files.empty()) return usage_error("no file named");
  return r.options;
}

}  // namespace kalvo
