// The command line of kalvo-import: words in, what to do out.
#ifndef KALVO_IMPORT_IMPORT_OPTIONS_H_
#define KALVO_IMPORT_IMPORT_OPTIONS_H_

#include <string>
#include <vector>

#include "libkalvo_fe/command_line.h"

namespace kalvo {

enum class InputFormat : unsigned char { kGuess, kJson, kJsonl, kCsv, kTsv };

enum class ImportAction : unsigned char { kImport, kHelp, kVersion, kUsageError };

struct ImportOptions {
  ImportAction action = ImportAction::kImport;
  InputFormat format = InputFormat::kGuess;  // kGuess: told from the first byte
  std::string encoding = "CP437";
  bool encoding_given = false;  // -e named it: the input may not name another
  bool encoding_auto = false;   // -e auto: the pages the input names, which it must
  std::string output;           // -o FILE
  std::string directory;        // --directory DIR
  std::string input = "-";      // "-" is standard input
  // csv and tsv, as kalvo-export's options of the same names wrote them.
  char delimiter = 0;  // 0: ',' for csv, a tab for tsv
  bool header = true;
  bool has_null = false;
  std::string null_text;
  std::string problem;  // for kUsageError
};

// --format/-f, --encoding/-e, --output/-o, --directory/-d, --delimiter,
// --no-header, --null, --help/-h and --version/-V, GNU-style; at most one INPUT. Exactly one of -o
// and
// --directory is needed. The last of a repeated option wins.
ImportOptions parse_import_options(const std::vector<Word>& words);

extern const char kImportShortUsage[];
extern const char kImportHelp[];

}  // namespace kalvo

#endif  // KALVO_IMPORT_IMPORT_OPTIONS_H_
