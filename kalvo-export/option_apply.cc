// The values of kalvo-export's options: each checked and stored.
#include <string>
#include <string_view>

#include "option_keys.h"

namespace kalvo {
namespace {

// The empty test must come before t[0] is read. Ranges are spelled out, so the result does not
// depend on the locale and the bytes of a UTF-8 letter fail. A name of 63 characters passes, one
// of 64 does not.
bool valid_table(std::string_view t) {
  if (t.empty() || t.size() > 63 || (t[0] >= '0' && t[0] <= '9')) return false;
  for (char c : t) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Returns false so that a check can store its message and fail in one statement; take_option then
// hands the message on.
bool bad(Options& options, std::string problem) {
  options.problem = std::move(problem);
  return false;
}

// Bytes outside A to Z stay as they are, in any locale.
std::string lower_ascii(std::string value) {
  for (char& c : value)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return value;
}

bool set_format(Options& options, ParseState& state, const std::string& typed) {
  std::string value = lower_ascii(typed);  // CSV is csv
  // Set anew by each --format, so that after "--format=tsv --format=csv" it is false and the tab
  // is not applied. Format has no value for TSV, so this flag is the one trace of it.
  state.tsv = value == "tsv";
  if (value == "json") {
    options.format = Format::kJson;
  } else if (value == "jsonl") {
    options.format = Format::kJsonl;
  } else if (value == "csv" || value == "tsv") {
    options.format = Format::kCsv;
  } else if (value == "sql") {
    options.format = Format::kSql;
  } else {
    return bad(options, "unknown format '" + typed + "' (json, jsonl, csv, tsv or sql)");
  }
  return true;
}

// Only stores the character; whether the tab of TSV gives way to it is settled in finish_options,
// once all the words are read.
bool set_delimiter(Options& options, ParseState& state, const std::string& value) {
  // One ASCII character that no unquoted number, date, logical or line
  // end can hold.
  const unsigned char c = value.size() == 1 ? static_cast<unsigned char>(value[0]) : 0;
  // c is 0 unless the value is exactly one byte, so "" and "ab" both fail the first test. Setting
  // bit 0x20 folds the case of letters: 'T' (0x54) becomes 't' (0x74) and is refused, while ';'
  // and a tab pass.
  bool ok = c != 0 && c < 0x80 && c != '"' && c != '\r' && c != '\n' && c != '.' && c != '-' &&
            c != '+' && !(c >= '0' && c <= '9') && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  if (!ok)
    return bad(options, "invalid delimiter '" + value +
                            "' (one ASCII character, not a letter, digit, '.', '-', '+' or '\"')");
  options.delimiter = value[0];
  state.delimiter_set = true;
  return true;
}

// Clearing first makes a repeated --variables replace the earlier list instead of adding to it.
// "A,B*" gives "A" with the comma at 1, then "B*" from position 2 to the end. "A," leaves start at
// the text's end, where substr gives "", so a trailing comma is refused, as is an empty value.
bool set_variables(Options& options, const std::string& value) {
  options.variables.clear();
  std::size_t start = 0;
  while (true) {
    std::size_t comma = value.find(',', start);
    std::string pattern = value.substr(start, comma == std::string::npos ? comma : comma - start);
    if (pattern.empty()) return bad(options, "empty variable name pattern in '" + value + "'");
    options.variables.push_back(pattern);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

bool apply_option(Options& options, ParseState& state, Key key, const std::string& typed) {
  // One bit for each Key, which holds while the enum has no more values than unsigned has bits;
  // the last, kVersion, is bit 16.
  state.given |= 1u << static_cast<unsigned>(key);
  std::string value = typed;
  switch (key) {
    case Key::kFormat:
      return set_format(options, state, value);
    case Key::kEncoding:
      if (value.empty()) return bad(options, "empty code page name");
      options.encoding = value;
      return true;
    case Key::kTable:
      if (!valid_table(value))
        return bad(options, "invalid table name '" + value +
                                "' (1 to 63 letters, digits and underscores, not starting with "
                                "a digit)");
      options.table = value;
      return true;
    case Key::kOutput:
      // An empty output means standard output in Options, so an empty name has to be refused here
      // or the export would go there unnoticed.
      if (value.empty()) return bad(options, "empty output file name");
      options.output = value;
      return true;
    case Key::kDelimiter:
      return set_delimiter(options, state, value);
    case Key::kNoHeader:
      options.header = false;
      return true;
    case Key::kNull:
      // Counted in bytes, not characters: 40 pass and 41 do not, and a two-byte UTF-8 letter
      // counts twice.
      if (value.size() > kNullMax)
        return bad(options, "the --null text is over " + std::to_string(kNullMax) + " bytes");
      options.null_text = value;
      return true;
    case Key::kVariables:
      return set_variables(options, value);
    case Key::kRound:
      options.round = true;
      return true;
    case Key::kRaw:
      options.raw = true;
      return true;
    case Key::kNoCreate:
      options.create_table = false;
      return true;
    case Key::kDropTable:
      options.drop_table = true;
      return true;
    case Key::kSqlDialect:
      // Read without regard to ASCII case, as the format is.
      if (value = lower_ascii(value); value == "standard") {
        options.dialect = SqlDialect::kStandard;
      } else if (value == "mysql") {
        options.dialect = SqlDialect::kMysql;
      } else if (value == "postgresql") {
        options.dialect = SqlDialect::kPostgresql;
      } else {
        return bad(options, "unknown SQL dialect '" + typed + "' (standard, mysql or postgresql)");
      }
      return true;
    case Key::kHelp:
      options.action = Action::kHelp;
      return true;
    case Key::kVersion:
      options.action = Action::kVersion;
      return true;
    case Key::kStrict:
      options.strict = true;
      return true;
    case Key::kGuessEncoding:
      options.guess_encoding = true;
      return true;
  }
  // Each Key returns from its own case above, so only a number that is no Key gets here.
  return true;
}

namespace {

// The options that shape only some formats, and what a warning says of
// the others.
struct FormatOption {
  Key key;
  const char* name;
  bool sql;  // for the sql format alone; else for csv and tsv alone
};

// An option missing from this table is never warned about, so a new one that serves only sql or
// only csv and tsv needs a row.
constexpr FormatOption kFormatOptions[] = {
    {Key::kDelimiter, "--delimiter", false},
    {Key::kNoHeader, "--no-header", false},
    {Key::kNull, "--null", false},
    {Key::kTable, "--table", true},
    {Key::kNoCreate, "--no-create", true},
    {Key::kDropTable, "--drop-table", true},
    {Key::kSqlDialect, "--sql-dialect", true},
};

void warn_of_unused_options(Options& options, const ParseState& state) {
  for (const FormatOption& o : kFormatOptions) {
    // The shift binds tighter than the &: for kNull, which is 6, this tests bit 64.
    if ((state.given & 1u << static_cast<unsigned>(o.key)) == 0) continue;
    bool applies = o.sql ? options.format == Format::kSql : options.format == Format::kCsv;
    if (applies) continue;
    std::string why = o.key == Key::kTable ? "only the sql format has a table"
                      : o.sql              ? "it is for the sql format"
                                           : "it is for the csv and tsv formats";
    options.warnings.push_back(std::string("warning: ") + o.name + " has no effect: " + why);
  }
}

}  // namespace

// Runs once, after the last word, because these rules concern pairs of options that may come in
// either order. With "--delimiter=; --format=tsv" the semicolon stays, as delimiter_set is true.
// Only the first conflict found is returned.
std::string finish_options(Options& options, const ParseState& state) {
  if (state.tsv && !state.delimiter_set) options.delimiter = '\t';
  warn_of_unused_options(options, state);
  if (options.raw && options.format == Format::kSql) return "--raw is for json, jsonl, csv and tsv";
  if (options.raw && options.round)
    return "--raw and --round together would give values that no longer match their bytes";
  if (options.drop_table && !options.create_table)
    return "--drop-table and --no-create together leave no table for the rows";
  return "";
}

}  // namespace kalvo
