// A FIFO named on the command line is waited for, as cat waits for it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <string>

#include "fifo_writer.h"
#include "memfile_builder.h"
#include "run_import.h"

namespace kalvo {
namespace {

TEST(ImportFifo, ReadOnceItsWriterComesAndWaitedForWithoutOne) {
  TempDir dir;
  dir.put("X.MEM", kalvo::testing::example_sample());
  RunResult e = run_export(dir.str(), {"--raw", "-fjsonl", "X.MEM"});
  ASSERT_EQ(e.status, 0) << e.err;
  RunOptions limited;
  // A limit turns an import that hangs on the FIFO into a failed test, not a stuck one.
  limited.timeout_seconds = 20;
  {
    LateFifoWriter late(dir.str() + "/in", e.out, std::chrono::milliseconds(500));
    RunResult r = run_import(dir.str(), {"-o", "Y.MEM", "in"}, limited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(read_bytes(dir.str() + "/Y.MEM") == kalvo::testing::example_sample());
  }
  // Nothing opens this FIFO for writing, so an open for reading blocks.
  ASSERT_EQ(mkfifo((dir.str() + "/none").c_str(), 0600), 0);
  dir.put("Z.MEM", "old bytes");
  // This time the limit is expected to run out, so it is short.
  limited.timeout_seconds = 1;
  RunResult r = run_import(dir.str(), {"-o", "Z.MEM", "none"}, limited);
  // Death by signal shows as 128 plus its number: 128 + 9 = 137 for SIGKILL.
  EXPECT_EQ(r.status, 128 + SIGKILL);
  // Output that was there before must survive an import killed while still waiting for input.
  EXPECT_EQ(read_bytes(dir.str() + "/Z.MEM"), "old bytes");
}

}  // namespace
}  // namespace kalvo
