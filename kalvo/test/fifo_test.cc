// A FIFO named on the command line is waited for, as cat waits for it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <string>

#include "fifo_writer.h"
#include "memfile_builder.h"
#include "run_kalvo.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

TEST(Fifo, ListedOnceItsWriterComesAndWaitedForWithoutOne) {
  TempDir dir;
  RunOptions limited;
  // Far above the 500 ms given to the writer below, so only a run that hangs reaches this limit.
  limited.timeout_seconds = 20;
  {
    LateFifoWriter late((dir.path / "F.MEM").string(), example_sample(),
                        std::chrono::milliseconds(500));
    RunResult r = run_kalvo(dir.str(), {"f"}, limited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "** F.MEM **\n"
              "TOTAL       N   10    2  123.450000\n"
              "CUSTNAME    C   20    0  Smith & Co\n"
              "ACTIVE      L    1    0  .T.\n"
              "DUEDATE     D    8    0  01-01-1990\n");
  }
  // No writer ever opens this FIFO, so opening it for reading blocks until the time limit ends the
  // run.
  ASSERT_EQ(mkfifo((dir.path / "NONE.MEM").c_str(), 0600), 0);
  limited.timeout_seconds = 1;
  RunResult r = run_kalvo(dir.str(), {"none"}, limited);
  // SIGKILL is 9, so 137 is expected; status 1 would mean an open failure instead of a wait.
  EXPECT_EQ(r.status, 128 + SIGKILL);
  // Not even the title line appears, as the open never completes.
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace kalvo
