// Handles are independent: readers and writers in several threads at once,
// each on its own handle, give what one thread alone gives.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "api_test_util.h"
#include "folder_files.h"
#include "kalvo.h"
#include "temp_dir.h"

namespace {

// Writes thread i's file at path through kalvo_create; true on success.
bool write_file(const std::string& path, int i) {
  kalvo_writer* w = nullptr;
  if (kalvo_create(path.c_str(), &w) != KALVO_OK) return false;
  std::string text = "thread " + std::to_string(i);
  bool ok = kalvo_put_text(w, "WHO", text.data(), text.size()) == KALVO_OK &&
            kalvo_put_number(w, "NUMBER", i, 10, 0) == KALVO_OK &&
            kalvo_put_logical(w, "ODD", i % 2) == KALVO_OK;
  if (!ok) {
    kalvo_abort(w);
    return false;
  }
  return kalvo_commit(w) == KALVO_OK;
}

// Reads the file back and checks that it is thread i's.
bool file_is(const std::string& path, int i) {
  kalvo_reader* r = nullptr;
  if (kalvo_open(path.c_str(), &r) != KALVO_OK) return false;
  kalvo_test::ReadAll all = kalvo_test::read_reader(r);
  return all.status == KALVO_END && all.vars.size() == 3 &&
         all.vars[0].text == "thread " + std::to_string(i) && all.vars[1].number == i &&
         all.vars[2].logical == i % 2;
}

TEST(ApiThreads, ReadersAndWritersSideBySide) {
  kalvo::TempDir dir;
  constexpr int kThreads = 8;
  constexpr int kRounds = 30;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      std::string path = (dir.path / ("T" + std::to_string(i) + ".MEM")).string();
      for (int round = 0; round < kRounds; ++round)
        if (!write_file(path, i) || !file_is(path, i)) ++failures[i];
    });
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(failures[i], 0) << "thread " << i;
  EXPECT_EQ(kalvo::folder_names(dir.path).size(), static_cast<std::size_t>(kThreads));
}

}  // namespace
