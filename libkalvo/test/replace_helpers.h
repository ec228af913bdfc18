// Helpers of the replace_file tests: a whole replacement (and, from
// folder_files.h, a file's bytes and a folder's names).
#ifndef KALVO_TEST_REPLACE_HELPERS_H_
#define KALVO_TEST_REPLACE_HELPERS_H_

#include <filesystem>
#include <string>

#include "folder_files.h"
#include "replace_file.h"

namespace kalvo {

// Writes text in place of path and commits; returns the commit's status.
inline int replace_with(const std::filesystem::path& path, const std::string& text) {
  ReplaceTarget* t = nullptr;
  if (int err = replace_begin(path.c_str(), &t); err != 0) return err;
  if (int err = replace_write(t, text.data(), text.size()); err != 0) {
    replace_abort(t);
    return err;
  }
  return replace_commit(t);
}

}  // namespace kalvo

#endif  // KALVO_TEST_REPLACE_HELPERS_H_
