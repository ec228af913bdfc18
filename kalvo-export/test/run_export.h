// Runs the built kalvo-export (and kalvo, for its listing) in a directory,
// and reads what it wrote with a real JSON parser.
#ifndef KALVO_EXPORT_TEST_RUN_EXPORT_H_
#define KALVO_EXPORT_TEST_RUN_EXPORT_H_

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_kalvo.h"
#include "run_program.h"
#include "temp_dir.h"

namespace kalvo {

// The binary under test is KALVO_EXPORT_BINARY, through KALVO_LAUNCHER when
// that is set (as for kalvo's tests).
inline RunResult run_export(const std::string& dir, std::vector<std::string> args,
                            RunOptions options = {}) {
  return run_under_test(env_or("KALVO_EXPORT_BINARY", KALVO_EXPORT_BINARY), dir, std::move(args),
                        options);
}

// Exports the memory file's bytes, saved as T.MEM and named "t" after the
// arguments; the run must succeed with err (by default nothing) on standard
// error. Returns standard output.
inline std::string export_memfile(const std::string& file, std::vector<std::string> args,
                                  const std::string& err = "") {
  TempDir dir;
  dir.put("T.MEM", file);
  args.push_back("t");
  RunResult r = run_export(dir.str(), args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, err);
  return r.out;
}

// The lines of text, without their LFs.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// JSON Lines: one parsed object per line; a line that does not parse fails
// the test.
inline std::vector<nlohmann::json> parse_jsonl(const std::string& text) {
  std::vector<nlohmann::json> records;
  for (const std::string& line : split_lines(text)) {
    try {
      records.push_back(nlohmann::json::parse(line));
    } catch (const nlohmann::json::exception& e) {
      ADD_FAILURE() << e.what() << " in line: " << line;
    }
  }
  return records;
}

// One JSON document; a parse failure fails the test and gives null.
inline nlohmann::json parse_json(const std::string& text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    ADD_FAILURE() << e.what();
    return nullptr;
  }
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_TEST_RUN_EXPORT_H_
