/*
 * Runs reader_take through blocks smaller than the count it asks for, so no single fill can
 * satisfy a full take. One test drains a source down to its short tail; the other has the source
 * fail midway and expects reading just to end.
 */
#include "block_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_source.h"

namespace kalvo {
namespace {

// Takes must gather bytes across block boundaries and report a short tail.
TEST(BlockReader, TakeGathersAcrossFillsAndReportsShortTail) {
  std::string data;
  for (int i = 0; i < 100; ++i) data += static_cast<char>(i);
  for (std::size_t chunk : {1u, 3u, 7u, 32u, 1000u}) {
    MemorySource src{data, chunk};
    unsigned char block[16];
    BlockReader r;
    reader_init(r, fill_from_memory, &src, block, sizeof block);
    std::string seen;
    unsigned char scratch[32];
    std::size_t got = 0;
    do {
      const unsigned char* p = reader_take(r, 32, scratch, &got);
      seen.append(reinterpret_cast<const char*>(p), got);
    } while (got == 32);
    EXPECT_EQ(seen, data) << "chunk " << chunk;
    // Three full takes of 32 leave 4 bytes, and that short count ends the loop.
    EXPECT_EQ(got, 100u % 32u);
  }
}

TEST(BlockReader, ReadFailureEndsLikeEndOfFile) {
  FailingSource src{10};
  unsigned char block[4];
  BlockReader r;
  reader_init(r, fill_then_fail, &src, block, sizeof block);
  unsigned char scratch[100];
  std::size_t got = 0;
  reader_take(r, sizeof scratch, scratch, &got);
  EXPECT_EQ(got, 10u);
  // The failure must stick: this fill may not call the source again.
  EXPECT_EQ(reader_fill(r), 0u);
  EXPECT_EQ(src.calls_after_failure, 0);
}

}  // namespace
}  // namespace kalvo
