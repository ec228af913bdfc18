// Runs the built kalvo-import, kalvo-export and kalvo in a directory, for
// the importer's tests.
#ifndef KALVO_IMPORT_TEST_RUN_IMPORT_H_
#define KALVO_IMPORT_TEST_RUN_IMPORT_H_

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_kalvo.h"
#include "run_program.h"
#include "temp_dir.h"

namespace kalvo {

inline RunResult run_import(const std::string& dir, std::vector<std::string> args,
                            RunOptions options = {}) {
  return run_under_test(env_or("KALVO_IMPORT_BINARY", KALVO_IMPORT_BINARY), dir, std::move(args),
                        options);
}

inline RunResult run_export(const std::string& dir, std::vector<std::string> args,
                            RunOptions options = {}) {
  return run_under_test(env_or("KALVO_EXPORT_BINARY", KALVO_EXPORT_BINARY), dir, std::move(args),
                        options, true);
}

// The bytes of the file at path, or "<none>" when it cannot be read.
inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// kalvo's listing of the file at rel in dir, without its title line.
inline std::string listing_body(const std::string& dir, const std::string& rel) {
  RunResult r = run_kalvo(dir, {rel});
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t nl = r.out.find('\n');
  return nl == std::string::npos ? r.out : r.out.substr(nl + 1);
}

// Y.MEM in dir is X.MEM back: byte for byte when the import was of --raw
// output (original holds X.MEM's bytes), else as kalvo lists it.
inline void expect_came_back(const TempDir& dir, bool raw, const std::string& original) {
  if (raw) {
    EXPECT_TRUE(read_bytes(dir.str() + "/Y.MEM") == original);
  } else {
    EXPECT_EQ(listing_body(dir.str(), "Y.MEM"), listing_body(dir.str(), "X.MEM"));
  }
}

}  // namespace kalvo

#endif  // KALVO_IMPORT_TEST_RUN_IMPORT_H_
