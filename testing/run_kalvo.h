// Runs the built kalvo binary in a directory.
#ifndef KALVO_TESTS_RUN_KALVO_H_
#define KALVO_TESTS_RUN_KALVO_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"

namespace kalvo {

inline std::string env_or(const char* name, const char* fallback) {
  const char* env = std::getenv(name);
  return env && *env ? env : fallback;
}

// The binary under test is KALVO_BINARY, run through KALVO_LAUNCHER when
// that is set: the path of a program given the binary and its arguments,
// such as a wrapper that runs a Windows build under wine. A cross build's
// default launcher is its emulator (qemu-user), empty in a native build.
inline std::string kalvo_binary() { return env_or("KALVO_BINARY", KALVO_BINARY); }
inline std::string kalvo_launcher() { return env_or("KALVO_LAUNCHER", KALVO_EMULATOR); }

// With KALVO_CRLF=1 the binary is expected to end lines with CR LF, as a
// Windows text stream does. Every LF must then follow a CR, and each CR LF
// is turned back into LF, so that the same expected texts hold: the text
// compared equals the expected one exactly when the bytes written equal the
// expected text with each of its LFs turned into CR LF.
inline void expect_crlf_line_ends(std::string& text, const char* stream) {
  std::string lf;
  std::size_t bare = 0, first_bare = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r') && bare++ == 0) first_bare = i;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lf += text[i];
  }
  if (bare > 0)
    ADD_FAILURE() << bare << " LF without CR in " << stream << ", the first at byte " << first_bare;
  text = std::move(lf);
}

// A copy of binary that every user may reach and run, made once per binary
// and process. A child dropped to an unprivileged user could not run the
// build's own binary when the build folder lies under one that only its
// owner may enter (a home folder, a folder made by mktemp -d).
inline std::string reachable_copy(const std::string& binary) {
  namespace fs = std::filesystem;
  static TempDir dir;
  static bool opened = false;
  if (!opened) {
    fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    opened = true;
  }
  fs::path copy = dir.path / fs::path(binary).filename();
  std::error_code ec;
  if (!fs::exists(copy, ec)) fs::copy_file(binary, copy, ec);
  return copy.string();
}

// Runs binary in dir with the given arguments, through the launcher when
// one is set, and with CR LF line ends checked and made LF when asked. With
// data_output, standard output is data whose line ends are its format's
// own on every host (kalvo-export's), and is left as written.
inline RunResult run_under_test(const std::string& binary, const std::string& dir,
                                std::vector<std::string> args, RunOptions options,
                                bool data_output = false) {
  args.insert(args.begin(),
              options.unprivileged && geteuid() == 0 ? reachable_copy(binary) : binary);
  std::string launcher = kalvo_launcher();
  if (!launcher.empty()) {
    args.insert(args.begin(), launcher);
    // A limit on open files would bind the launcher as well.
    options.max_open_files = 0;
  }
  RunResult r = run_program(args, dir, options);
  if (env_or("KALVO_CRLF", "") == "1") {
    if (!data_output) expect_crlf_line_ends(r.out, "standard output");
    expect_crlf_line_ends(r.err, "standard error");
  }
  return r;
}

// Runs the kalvo under test in dir with the given arguments.
inline RunResult run_kalvo(const std::string& dir, std::vector<std::string> args,
                           RunOptions options = {}) {
  return run_under_test(kalvo_binary(), dir, std::move(args), options);
}

}  // namespace kalvo

#endif  // KALVO_TESTS_RUN_KALVO_H_
