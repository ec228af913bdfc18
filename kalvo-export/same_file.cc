#include "same_file.h"

#include "platform/files.h"
#include "platform/wildcard.h"
#include "working_name.h"

namespace kalvo {

std::string input_at_output(const std::vector<Word>& files, const std::string& output) {
  FileId out;
  if (!regular_file_id(output, out)) return {};
  for (const Word& word : files) {
    FileId in;
    if (word.text == "-") {
      if (handle_file_id(0, in) && in == out) return "-";
      continue;
    }
    for (const std::string& arg : expand_words({word}, list_directory)) {
      std::string name = working_name(arg);
      if (memory_file_id(name, in) && in == out) return name;
    }
  }
  return {};
}

}  // namespace kalvo
