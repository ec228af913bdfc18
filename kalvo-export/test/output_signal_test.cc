// The export cut short: a signal in the middle leaves no temporary file,
// a full output stops an endless input at once, and a closed standard
// input is an open failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "folder_state.h"
#include "output_file.h"
#include "run_export.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using Names = std::vector<std::string>;

// The export of an endless standard input into --output, signalled once it
// is well under way: it dies of the signal (the handler ends it as the
// signal would), and the folder holds what it held.
TEST(OutputSignal, SignalInTheMiddleLeavesNothingBehind) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    dir.put("OUT.JSON", "old");
    EndlessInput input(sig);
    RunOptions options;
    options.timeout_seconds = 60;
    RunResult r = run_export(dir.str(), {"-o", "OUT.JSON", "-"}, input.feeding(options));
    EXPECT_EQ(r.status, 128 + sig) << r.err;
    EXPECT_GE(input.fed(), EndlessInput::kSignalAfter);
    EXPECT_EQ(folder_names(dir.path), Names{"OUT.JSON"});
    EXPECT_EQ(file_bytes(dir.path / "OUT.JSON"), "old");
  }
}

// The program's handlers, installed as the output file is opened, end it
// as the signal would, with the path as it was (and, where the temporary
// file is named, without it: kalvo_remove_temporary_files). A signal that
// was ignored (SIGHUP under nohup) stays ignored: the run goes on, and a
// SIGTERM ends it.
TEST(OutputSignal, HandlersEndTheRunAndLeaveAnIgnoredSignalIgnored) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, 0}) {
    bool nohup = sig == 0;
    SCOPED_TRACE(nohup ? "SIGHUP ignored" : strsignal(sig));
    TempDir dir;
    dir.put("OUT.JSON", "old");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
      if (nohup) signal(SIGHUP, SIG_IGN);
      OutputFile f;
      if (open_output_file(f, (dir.path / "OUT.JSON").string()) != 0) _exit(10);
      if (write_output(&f, "new", 3) != 0) _exit(11);
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(12);
      for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    int status = 0;
    if (nohup) {
      kill(pid, SIGHUP);
      usleep(100 * 1000);
      EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended by an ignored SIGHUP";
      sig = SIGTERM;
    }
    kill(pid, sig);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(folder_names(dir.path), Names{"OUT.JSON"});
    EXPECT_EQ(file_bytes(dir.path / "OUT.JSON"), "old");
  }
}

// Started without a standard input, "-" is a file that cannot be opened;
// with --output, the file the export writes does not stand in for it.
TEST(OutputSignal, ClosedStandardInputIsAnOpenFailure) {
  for (bool to_file : {false, true}) {
    SCOPED_TRACE(to_file ? "--output" : "standard output");
    TempDir dir;
    RunOptions options;
    options.stdin_closed = true;
    std::vector<std::string> args = {"-"};
    if (to_file) args = {"-o", "OUT.JSON", "-"};
    RunResult r = run_export(dir.str(), args, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kalvo-export: -: Bad file descriptor\n");
    EXPECT_EQ(folder_names(dir.path), Names{});
    if (!to_file) {
      EXPECT_EQ(parse_json(r.out), nlohmann::json::array());
    }
  }
}

// An endless standard input into an output that fills: the export stops
// at the first failed write (a run that went on would be killed at the
// time limit) with one line and status 1, and leaves no file.
TEST(OutputSignal, FullOutputStopsAnEndlessInputAtOnce) {
  TempDir dir;
  bool root = mknod((dir.path / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool limit;  // a file-size limit of 1 MiB fills a file
    std::string err;
  } cases[] = {
      {"standard output to a file", {"-"}, true, "kalvo-export: write error: File too large\n"},
      {"--output to a file",
       {"-o", "OUT.JSON", "-"},
       true,
       "kalvo-export: OUT.JSON: File too large\n"},
      {"--output to a full device",
       {"-o", "full", "-"},
       false,
       "kalvo-export: full: No space left on device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.limit && !root) continue;  // mknod needs root
    EndlessInput input;
    RunOptions options;
    options.timeout_seconds = 20;
    if (c.limit) options.max_file_size = 1L << 20;
    if (c.args.size() == 1) {
      options.stdout_to = StdoutTo::kFile;
      options.stdout_file = (dir.path / "STDOUT.JSON").string();
    }
    RunResult r = run_export(dir.str(), c.args, input.feeding(options));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "OUT.JSON", ec));
  }
}

}  // namespace
}  // namespace kalvo
