// replace_batch: a flush that fails replaces nothing and leaves no
// temporary file; a batch that does not sync has no flush to fail. With
// the unnamed temporary file of Linux and with the named one of other
// platforms.
#include "replace_batch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "replace_file.h"
#include "replace_helpers.h"
#include "replace_open_posix.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using Names = std::vector<std::string>;

// Stages "new" in place of each name in dir.
void stage_all(ReplaceBatch* b, const TempDir& dir, const Names& names) {
  for (const std::string& name : names) {
    ReplaceTarget* t = nullptr;
    ASSERT_EQ(replace_begin((dir.path / name).c_str(), &t), 0);
    ASSERT_EQ(replace_write(t, "new", 3), 0);
    ASSERT_EQ(replace_stage(t, b), 0);
  }
}

TEST(ReplaceBatch, FailedFlushReplacesNothingUnlessTheBatchDoesNotSync) {
  for (bool named : {false, true}) {
    for (bool sync : {true, false}) {
      SCOPED_TRACE(std::string(named ? "named" : "unnamed") + (sync ? ", sync" : ", no sync"));
      replace_force_named_temp(named);
      replace_batch_fail_flush(EIO);
      TempDir dir;
      dir.put("OLD", "old");
      ReplaceBatch* b = nullptr;
      ASSERT_EQ(replace_batch_new(sync, &b), 0);
      stage_all(b, dir, {"NEW", "OLD"});
      EXPECT_EQ(replace_batch_commit(b), sync ? EIO : 0);
      replace_batch_fail_flush(0);
      replace_force_named_temp(false);
      if (sync) {
        EXPECT_EQ(folder_names(dir.path), Names{"OLD"});
        EXPECT_EQ(file_bytes(dir.path / "OLD"), "old");
      } else {
        EXPECT_EQ(folder_names(dir.path), (Names{"NEW", "OLD"}));
        EXPECT_EQ(file_bytes(dir.path / "NEW"), "new");
        EXPECT_EQ(file_bytes(dir.path / "OLD"), "new");
      }
    }
  }
}

}  // namespace
}  // namespace kalvo
