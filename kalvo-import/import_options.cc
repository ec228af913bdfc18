/*
 * Turns the command line's words into one ImportOptions, or into a usage error that carries a
 * message. parse_import_options hands the option table and the apply callback to
 * parse_long_options, and apply writes each option into the same ImportOptions through its context
 * pointer. Checks on single values happen in apply; rules across options, such as one output and
 * at most one INPUT, wait until all the words are read. Help and version end the parse early and
 * skip those later rules.
 */
#include "import_options.h"

#include "libkalvo_fe/long_options.h"

namespace kalvo {

const char kImportShortUsage[] =
    "Usage: kalvo-import [--format=json|jsonl|csv|tsv] [--encoding=CODEPAGE] [--delimiter=C] "
    "[--no-header] [--null=TEXT] (-o FILE | --directory DIR) [INPUT | -]\n"
    "Try 'kalvo-import --help' for more information.\n";

// The first two lines repeat kImportShortUsage, so a changed option has to be edited in both
// texts.
const char kImportHelp[] =
    "Usage: kalvo-import [--format=json|jsonl|csv|tsv] [--encoding=CODEPAGE] [--delimiter=C] "
    "[--no-header] [--null=TEXT] (-o FILE | --directory DIR) [INPUT | -]\n"
    "Write MS-DOS memory files back from the JSON, JSON Lines or CSV that\n"
    "kalvo-export writes. INPUT '-' or none reads standard input.\n"
    "\n"
    "  -f, --format=FORMAT      json, jsonl, csv or tsv (default: told from the\n"
    "                           first character: '[' json, '{' jsonl, else csv)\n"
    "  -e, --encoding=CODEPAGE  the DOS code page that texts and names are encoded\n"
    "                           to, as kalvo-export had it (default: the one that\n"
    "                           --raw records name, else CP437); another than\n"
    "                           theirs is an error; auto: theirs, and an input\n"
    "                           that records none is an error\n"
    "  -o, --output=FILE        write the one file of the input to FILE\n"
    "  -d, --directory=DIR      write each file of the input under DIR, by the last\n"
    "                           part of its name\n"
    "CSV and TSV, as kalvo-export wrote them:\n"
    "      --delimiter=C        the field separator (default ',', tsv a tab)\n"
    "      --no-header          no header row: the columns in the export's order\n"
    "      --null=TEXT          what a null is (default: an empty field)\n"
    "\n"
    "  -h, --help               print this help and exit\n"
    "  -V, --version            print the version and exit\n"
    "\n"
    "Records exported with --raw come back byte for byte unless a typed value was\n"
    "edited: then the typed value wins, and the rest of the stored layout stays.\n"
    "Nothing is written unless the whole input is good, and an input without any\n"
    "file is an error.\n"
    "\n"
    "Exit status: 0 when every file was written, 1 for bad input or a failed\n"
    "write, 2 on bad usage.\n";

namespace {

// Unscoped, so that the plain int key that apply receives can be switched on by these names.
enum Key { kFormat, kEncoding, kOutput, kDirectory, kDelimiter, kNoHeader, kNull, kHelp, kVersion };

// Each row gives the long name, the short letter (0 for none), the key and whether a value
// follows. A new row needs its own case in apply: the default there answers as --version.
constexpr LongOption kOptions[] = {
    {"format", 'f', kFormat, true},     {"encoding", 'e', kEncoding, true},
    {"output", 'o', kOutput, true},     {"directory", 'd', kDirectory, true},
    {"delimiter", 0, kDelimiter, true}, {"no-header", 0, kNoHeader, false},
    {"null", 0, kNull, true},           {"help", 'h', kHelp, false},
    {"version", 'V', kVersion, false},
};

// Only a is folded, so b must be given in lower case. Both must end together: "json" against
// "jsonl" stops at i = 4 with 'l' left in b, and is no match.
bool same_folded(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != b[i]) return false;
  }
  return i == a.size() && b[i] == 0;
}

OptionStep apply(void* ctx, int key, const std::string& value, std::string& problem) {
  auto& o = *static_cast<ImportOptions*>(ctx);
  switch (key) {
    case kFormat:
      if (same_folded(value, "json")) {
        o.format = InputFormat::kJson;
      } else if (same_folded(value, "jsonl")) {
        o.format = InputFormat::kJsonl;
      } else if (same_folded(value, "csv")) {
        o.format = InputFormat::kCsv;
      } else if (same_folded(value, "tsv")) {
        o.format = InputFormat::kTsv;
      } else {
        problem = "unknown format '" + value + "' (json, jsonl, csv or tsv)";
        return OptionStep::kBad;
      }
      return OptionStep::kGoOn;
    case kEncoding:
    case kOutput:
    case kDirectory:
      // An empty value is refused here because parse_import_options reads an empty output or
      // directory as an option that was not given.
      if (value.empty()) {
        problem = key == kEncoding ? "empty code page name"
                  : key == kOutput ? "empty output file name"
                                   : "empty directory name";
        return OptionStep::kBad;
      }
      (key == kEncoding ? o.encoding : key == kOutput ? o.output : o.directory) = value;
      if (key == kEncoding) {
        // auto, in any case: the pages that --raw records, as without -e,
        // but an input that names none is an error.
        o.encoding_auto = value.size() == 4 && (value[0] | 0x20) == 'a' &&
                          (value[1] | 0x20) == 'u' && (value[2] | 0x20) == 't' &&
                          (value[3] | 0x20) == 'o';
        // Both flags are set anew each time, so the last -e wins whole: "-e CP850 -e auto" ends
        // with auto set, given unset and the encoding back at CP437, not at the word "auto".
        o.encoding_given = !o.encoding_auto;
        if (o.encoding_auto) o.encoding = "CP437";
      }
      return OptionStep::kGoOn;
    case kDelimiter:
      // What the export takes: one ASCII character that no line end or
      // quoted field holds.
      if (value.size() != 1 || static_cast<unsigned char>(value[0]) >= 0x80 || value[0] == '"' ||
          value[0] == '\r' || value[0] == '\n' || value[0] == 0) {
        problem = "invalid delimiter '" + value + "' (one ASCII character, not '\"' or a line end)";
        return OptionStep::kBad;
      }
      // Never 0 here, since a NUL was refused above: 0 in this field keeps meaning that the
      // format's own separator applies.
      o.delimiter = value[0];
      return OptionStep::kGoOn;
    case kNoHeader:
      o.header = false;
      return OptionStep::kGoOn;
    case kNull:
      // A flag apart from the text, since an empty null_text alone could not tell a given empty
      // text from no --null.
      o.has_null = true;
      o.null_text = value;
      return OptionStep::kGoOn;
    case kHelp:
      o.action = ImportAction::kHelp;
      return OptionStep::kStop;
    default:
      o.action = ImportAction::kVersion;
      return OptionStep::kStop;
  }
}

}  // namespace

ImportOptions parse_import_options(const std::vector<Word>& words) {
  ImportOptions o;
  std::vector<Word> inputs;
  std::string problem =
      parse_long_options(words, kOptions, sizeof kOptions / sizeof kOptions[0], apply, &o, inputs);
  // Returns before the checks below, so --help needs no -o or --directory.
  if (o.action != ImportAction::kImport) return o;
  // Each check runs only while problem is empty, so the first problem found is the one reported.
  if (problem.empty() && inputs.size() > 1) problem = "more than one INPUT";
  if (problem.empty() && o.output.empty() && o.directory.empty())
    problem = "no output: name -o FILE or --directory DIR";
  // With the check before it, this leaves exactly one of output and directory set.
  if (problem.empty() && !o.output.empty() && !o.directory.empty())
    problem = "-o and --directory exclude each other";
  if (!problem.empty()) {
    // A fresh object, so that no half-read options go out with the error.
    ImportOptions bad;
    bad.action = ImportAction::kUsageError;
    bad.problem = problem;
    return bad;
  }
  // Without an INPUT the default "-" stands, which is standard input.
  if (!inputs.empty()) o.input = inputs[0].text;
  return o;
}

}  // namespace kalvo
