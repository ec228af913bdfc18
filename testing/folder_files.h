// What file tests look at: a file's bytes and a folder's names.
#ifndef KALVO_TESTS_FOLDER_FILES_H_
#define KALVO_TESTS_FOLDER_FILES_H_

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kalvo {

inline std::string file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names in dir, sorted: hidden ones too, so a temporary file shows.
inline std::vector<std::string> folder_names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kalvo

#endif  // KALVO_TESTS_FOLDER_FILES_H_
