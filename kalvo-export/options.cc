#include "options.h"

#include <cstring>
#include <string_view>

#include "option_keys.h"

namespace kalvo {

const char kShortUsage[] =
    "Usage: kalvo-export [--format=json|jsonl|csv|tsv|sql] [--encoding=CODEPAGE] [--table=NAME] "
    "[--output=FILE] [OPTION]... [--] FILE...\n"
    "Try 'kalvo-export --help' for more information.\n";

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
    "                           ISO-8859-1 keeps every byte\n"
    "  -t, --table=NAME         the SQL table (default memvars): letters, digits and\n"
    "                           underscores, at most 63, not starting with a digit\n"
    "  -o, --output=FILE        write FILE, replacing it only when the whole export\n"
    "                           has succeeded (default: standard output)\n"
    "      --strict             a file with a type letter other than C, N, D or L\n"
    "                           is an error, and none of its records is written\n"
    "                           (without it: one warning, and all are written)\n"
    "      --variables=PATTERN[,PATTERN...]  only the variables whose names match,\n"
    "                           with * and ? as in file names, in any case\n"
    "      --round              numbers rounded to their decimals, as the listing\n"
    "                           shows them (not the exact value stored)\n"
    "      --raw                the stored bytes too, in hex (header, raw, tail),\n"
    "                           for kalvo-import's exact copy (json, jsonl, csv)\n"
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
    "(the others are still exported) or the output could not be written, 2 on bad\n"
    "usage.\n";

namespace {

struct OptionName {
  const char* name;
  char letter;
  Key key;
  bool takes_value;
};

// A letter of 0: a long option only.
constexpr OptionName kOptions[] = {
    {"format", 'f', Key::kFormat, true},
    {"encoding", 'e', Key::kEncoding, true},
    {"table", 't', Key::kTable, true},
    {"output", 'o', Key::kOutput, true},
    {"delimiter", 0, Key::kDelimiter, true},
    {"no-header", 0, Key::kNoHeader, false},
    {"null", 0, Key::kNull, true},
    {"variables", 0, Key::kVariables, true},
    {"round", 0, Key::kRound, false},
    {"raw", 0, Key::kRaw, false},
    {"no-create", 0, Key::kNoCreate, false},
    {"drop-table", 0, Key::kDropTable, false},
    {"sql-dialect", 0, Key::kSqlDialect, true},
    {"strict", 0, Key::kStrict, false},
    {"help", 'h', Key::kHelp, false},
    {"version", 'V', Key::kVersion, false},
};

const OptionName* by_letter(char c) {
  for (const OptionName& o : kOptions)
    if (o.letter == c && c != 0) return &o;
  return nullptr;
}

// The long option that name is, or is the only one to start with.
const OptionName* by_long_name(std::string_view name, bool& ambiguous) {
  const OptionName* found = nullptr;
  ambiguous = false;
  for (const OptionName& o : kOptions) {
    std::string_view full = o.name;
    if (full == name) return &o;
    if (!name.empty() && full.substr(0, name.size()) == name) {
      if (found) ambiguous = true;
      found = &o;
    }
  }
  return ambiguous ? nullptr : found;
}

Options usage_error(std::string problem) {
  Options o;
  o.action = Action::kUsageError;
  o.problem = std::move(problem);
  return o;
}

}  // namespace

Options parse_options(const std::vector<Word>& words) {
  Options options;
  ParseState state;
  bool only_files = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i].text;
    if (only_files || w.size() < 2 || w[0] != '-') {
      options.files.push_back(words[i]);
      continue;
    }
    if (w == "--") {
      only_files = true;
      continue;
    }
    if (w[1] == '-') {
      std::size_t eq = w.find('=');
      std::string_view name = std::string_view(w).substr(2, eq == std::string::npos ? eq : eq - 2);
      bool ambiguous;
      const OptionName* o = by_long_name(name, ambiguous);
      if (!o) {
        std::string shown = w.substr(0, eq);
        return usage_error(ambiguous ? "option '" + shown + "' is ambiguous"
                                     : "unrecognized option '" + shown + "'");
      }
      std::string value;
      if (o->takes_value) {
        if (eq != std::string::npos) {
          value = w.substr(eq + 1);
        } else if (i + 1 < words.size()) {
          value = words[++i].text;
        } else {
          return usage_error(std::string("option '--") + o->name + "' requires an argument");
        }
      } else if (eq != std::string::npos) {
        return usage_error(std::string("option '--") + o->name + "' doesn't allow an argument");
      }
      if (!apply_option(options, state, o->key, value)) return usage_error(options.problem);
    } else {
      // Short options, clustered: -hV, -fcsv, -f csv.
      for (std::size_t k = 1; k < w.size(); ++k) {
        const OptionName* o = by_letter(w[k]);
        if (!o) return usage_error(std::string("invalid option -- '") + w[k] + "'");
        std::string value;
        if (o->takes_value) {
          if (k + 1 < w.size()) {
            value = w.substr(k + 1);
          } else if (i + 1 < words.size()) {
            value = words[++i].text;
          } else {
            return usage_error(std::string("option requires an argument -- '") + o->letter + "'");
          }
          k = w.size();
        }
        if (!apply_option(options, state, o->key, value)) return usage_error(options.problem);
        if (options.action != Action::kExport) break;
      }
    }
    if (options.action != Action::kExport) return options;
  }
  if (std::string problem = finish_options(options, state); !problem.empty())
    return usage_error(problem);
  if (options.files.empty()) return usage_error("no file named");
  return options;
}

}  // namespace kalvo
