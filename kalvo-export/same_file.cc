#include "same_file.h"

#include "input_files.h"
#include "libkalvo_fe/files.h"
#include "libkalvo_fe/working_name.h"

namespace kalvo {
namespace {

// The identity of what open_input(name) opens, found without opening it
// (an open of a FIFO would let its writer go on, then leave it without a
// reader): name as typed when something other than a folder is there, else
// its working name.
bool input_id(const std::string& name, FileId& id) {
  return exact_file_id(name, id) || memory_file_id(working_name(name), id);
}

}  // namespace

std::string input_at_output(const std::vector<Word>& files, const std::string& output) {
  FileId out;
  if (!regular_file_id(output, out)) return {};
  for (const Word& word : files) {
    FileId in;
    if (word.text == "-") {
      if (handle_file_id(0, in) && same_file(in, out)) return "-";
      continue;
    }
    for (const std::string& name : input_names(word))
      if (input_id(name, in) && same_file(in, out)) return name;
  }
  return {};
}

}  // namespace kalvo
