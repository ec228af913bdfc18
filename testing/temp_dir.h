// A fresh directory under the system's temporary folder, removed afterwards.
#ifndef KALVO_TESTS_TEMP_DIR_H_
#define KALVO_TESTS_TEMP_DIR_H_

#include <filesystem>
#include <string>

#include "memfile_builder.h"

namespace kalvo {

struct TempDir {
  std::filesystem::path path;

  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "kalvo-test-XXXXXX").string();
    path = mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes bytes to a file at rel, creating its directories.
  void put(const std::string& rel, const std::string& bytes) const {
    std::filesystem::path p = path / rel;
    std::filesystem::create_directories(p.parent_path());
    testing::write_file(p.string(), bytes);
  }
  void mkdir(const std::string& rel) const { std::filesystem::create_directories(path / rel); }
  std::string str() const { return path.string(); }
};

}  // namespace kalvo

#endif  // KALVO_TESTS_TEMP_DIR_H_
