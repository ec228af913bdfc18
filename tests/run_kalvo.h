// Runs the built kalvo binary in a directory.
#ifndef KALVO_TESTS_RUN_KALVO_H_
#define KALVO_TESTS_RUN_KALVO_H_

#include <cstdlib>
#include <string>
#include <vector>

#include "run_program.h"

namespace kalvo {

// The binary under test: $KALVO_BINARY when set, else the one just built.
inline std::string kalvo_binary() {
  const char* env = std::getenv("KALVO_BINARY");
  return env && *env ? env : KALVO_BINARY;
}

inline RunResult run_kalvo(const std::string& dir, std::vector<std::string> args,
                           const RunOptions& options = {}) {
  args.insert(args.begin(), kalvo_binary());
  return run_program(args, dir, options);
}

}  // namespace kalvo

#endif  // KALVO_TESTS_RUN_KALVO_H_
