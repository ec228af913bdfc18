// Helpers of the replace_file tests: a file's bytes, a folder's names, and
// a whole replacement.
#ifndef KALVO_TEST_REPLACE_HELPERS_H_
#define KALVO_TEST_REPLACE_HELPERS_H_

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replace_file.h"

namespace kalvo {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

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
