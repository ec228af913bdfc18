// Out of memory: every call that allocates a handle says KALVO_ERR_NOMEM
// and hands out none. The test binary replaces the nothrow operator new,
// which the library allocates its handles with, by one that can fail.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "kalvo.h"
#include "temp_dir.h"

namespace {
bool g_fail_allocations = false;
}  // namespace

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (g_fail_allocations) return nullptr;
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}

namespace {

long no_read(void*, void*, std::size_t) { return 0; }
int no_write(void*, const void*, std::size_t) { return 0; }

TEST(ApiNoMemory, EveryHandleAllocationFailsCleanly) {
  kalvo::TempDir dir;
  dir.put("A.MEM", "\x1a");
  std::string in = dir.str() + "/A.MEM", out = dir.str() + "/B.MEM";
  kalvo_reader* r = reinterpret_cast<kalvo_reader*>(&dir);
  kalvo_reader* r2 = r;
  kalvo_reader* r3 = r;
  kalvo_writer* w = reinterpret_cast<kalvo_writer*>(&dir);
  kalvo_writer* w2 = w;
  g_fail_allocations = true;
  int open = kalvo_open(in.c_str(), &r);
  int memory = kalvo_open_memory("", 0, &r2);
  int callback = kalvo_open_callback(no_read, nullptr, &r3);
  int sink = kalvo_create_callback(no_write, nullptr, &w);
  int create = kalvo_create(out.c_str(), &w2);
  g_fail_allocations = false;
  EXPECT_EQ(open, KALVO_ERR_NOMEM);
  EXPECT_EQ(memory, KALVO_ERR_NOMEM);
  EXPECT_EQ(callback, KALVO_ERR_NOMEM);
  EXPECT_EQ(sink, KALVO_ERR_NOMEM);
  EXPECT_EQ(create, KALVO_ERR_NOMEM);
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(r2, nullptr);
  EXPECT_EQ(r3, nullptr);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(w2, nullptr);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A guess allocates once, when it is made: adding texts and asking for the
// page allocate nothing.
TEST(ApiNoMemory, AGuessAllocatesOnlyWhenMade) {
  kalvo_guess* g = nullptr;
  ASSERT_EQ(kalvo_guess_new(&g), KALVO_OK);
  kalvo_guess* none = g;
  g_fail_allocations = true;
  int made = kalvo_guess_new(&none);
  int added = KALVO_OK;
  for (int i = 0; i < 100; ++i) {
    if (added == KALVO_OK)
      added = kalvo_guess_add(g,
                              "Espa\xa4"
                              "a",
                              6);
  }
  const char* page = nullptr;
  int result = kalvo_guess_result(g, &page, nullptr, nullptr);
  kalvo_guess_reset(g);
  g_fail_allocations = false;
  EXPECT_EQ(made, KALVO_ERR_NOMEM);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(added, KALVO_OK);
  EXPECT_EQ(result, KALVO_OK);
  EXPECT_STREQ(page, "CP437");
  kalvo_guess_free(g);
}

}  // namespace
