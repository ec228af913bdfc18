// kalvo_output_*: bytes of any kind replace a file whole at the commit, with
// its mode kept; an abort or a failed write leaves the path as it was and no
// temporary file behind, alone or in a batch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "folder_files.h"
#include "kalvo.h"
#include "small_disk.h"
#include "temp_dir.h"

namespace {

using Names = std::vector<std::string>;
using kalvo::file_bytes;
using kalvo::folder_names;

TEST(ApiOutput, ReplacedWholeAtTheCommitOrNotAtAll) {
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "abort");
    kalvo::TempDir dir;
    dir.put("OUT.CSV", "old");
    std::string path = dir.str() + "/OUT.CSV";
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    kalvo_output* o;
    ASSERT_EQ(kalvo_output_create(path.c_str(), &o), KALVO_OK);
    std::string big(100000, 'x');
    ASSERT_EQ(kalvo_output_write(o, "a,b\n", 4), KALVO_OK);
    ASSERT_EQ(kalvo_output_write(o, big.data(), big.size()), KALVO_OK);
    ASSERT_EQ(kalvo_output_write(o, nullptr, 0), KALVO_OK);
    EXPECT_EQ(file_bytes(path), "old");
    if (commit) {
      ASSERT_EQ(kalvo_output_commit(o), KALVO_OK);
    } else {
      kalvo_output_abort(o);
    }
    EXPECT_EQ(folder_names(dir.path), Names{"OUT.CSV"});
    EXPECT_EQ(file_bytes(path), commit ? "a,b\n" + big : "old");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
  }
}

// On a small tmpfs a write fails with ENOSPC: every later write fails too,
// and the commit, alone or through a batch, leaves the path as it was.
TEST(ApiOutput, FailedWriteFailsTheCommit) {
  kalvo::TempDir dir;
  kalvo_test::SmallDisk disk(dir);
  if (disk.path.empty()) GTEST_SKIP() << disk.why;
  const std::string& mnt = disk.path;
  std::string path = mnt + "/OUT.CSV";
  kalvo::testing::write_file(path, "old");
  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "in a batch" : "alone");
    kalvo_output* o;
    ASSERT_EQ(kalvo_output_create(path.c_str(), &o), KALVO_OK);
    std::string big(200000, 'x');
    EXPECT_EQ(kalvo_output_write(o, big.data(), big.size()), KALVO_ERR_WRITE);
    EXPECT_EQ(kalvo_output_os_error(o), ENOSPC);
    EXPECT_EQ(kalvo_output_write(o, "x", 1), KALVO_ERR_WRITE);
    errno = 0;
    if (batch) {
      kalvo_batch* b;
      ASSERT_EQ(kalvo_batch_new(0, &b), KALVO_OK);
      EXPECT_EQ(kalvo_batch_commit_output(b, o), KALVO_ERR_WRITE);
      EXPECT_EQ(errno, ENOSPC);
      EXPECT_EQ(kalvo_batch_commit(b), KALVO_OK);
    } else {
      EXPECT_EQ(kalvo_output_commit(o), KALVO_ERR_WRITE);
      EXPECT_EQ(errno, ENOSPC);
    }
    EXPECT_EQ(file_bytes(path), "old");
    EXPECT_EQ(folder_names(mnt), Names{"OUT.CSV"});
  }
}

TEST(ApiOutput, BadArguments) {
  kalvo::TempDir dir;
  kalvo_output* o = reinterpret_cast<kalvo_output*>(&dir);
  EXPECT_EQ(kalvo_output_create((dir.str() + "/NO/OUT").c_str(), &o), KALVO_ERR_OPEN);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(kalvo_output_create(nullptr, &o), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_output_create("x", nullptr), KALVO_ERR_ARGUMENT);
  ASSERT_EQ(kalvo_output_create((dir.str() + "/OUT").c_str(), &o), KALVO_OK);
  EXPECT_EQ(kalvo_output_write(o, nullptr, 1), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_output_write(nullptr, "x", 1), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_output_commit(nullptr), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_output_os_error(nullptr), 0);
  EXPECT_EQ(kalvo_output_os_error(o), 0);
  kalvo_output_abort(o);
  kalvo_output_abort(nullptr);
  EXPECT_EQ(folder_names(dir.path), Names{});
}

}  // namespace
