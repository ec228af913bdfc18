// Lists bytes through the walk as the program does, with small reads and a
// small output block, for the walk's tests.
#ifndef KALVO_TEST_WALK_LISTING_H_
#define KALVO_TEST_WALK_LISTING_H_

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "record_walk.h"

namespace kalvo::walk_test {

inline int append_to_string(void* ctx, const char* data, std::size_t n) {
  static_cast<std::string*>(ctx)->append(data, n);
  return 0;
}

// Hands out data at most chunk bytes per read, from fail_at on failing
// instead; counts the reads asked for once it has ended or failed.
struct Source {
  std::string data;
  std::size_t chunk;
  std::size_t fail_at = std::string::npos;
  std::size_t pos = 0;
  bool ended = false;
  int reads_after_end = 0;
};

inline long read_source(void* ctx, unsigned char* dst, std::size_t cap) {
  auto* s = static_cast<Source*>(ctx);
  if (s->ended) ++s->reads_after_end;
  if (s->pos >= s->fail_at) {
    s->ended = true;
    return -1;
  }
  std::size_t n = s->data.size() - s->pos;
  if (n > s->fail_at - s->pos) n = s->fail_at - s->pos;
  if (n > cap) n = cap;
  if (n > s->chunk) n = s->chunk;
  if (n == 0) s->ended = true;
  std::memcpy(dst, s->data.data() + s->pos, n);
  s->pos += n;
  return static_cast<long>(n);
}

// The output block of list(); LinesAtTheOutputBlockEnd is laid out for it.
inline constexpr std::size_t kOutBlock = 512;

// Lists file through reads of at most chunk bytes and a small output block,
// so that headers, values and lines straddle block edges; a read fails at
// fail_at. Guard bytes after the output block show any write past its end.
inline std::string list(const std::string& file, std::size_t chunk = 100,
                        std::size_t fail_at = std::string::npos) {
  Source src{file, chunk, fail_at};
  constexpr std::size_t kGuard = 32;
  char out_block[kOutBlock + kGuard];
  std::memset(out_block + kOutBlock, '~', kGuard);
  std::string text;
  TextOut out;
  out_init(out, append_to_string, &text, out_block, kOutBlock);
  EXPECT_EQ(list_source(read_source, &src, out), KALVO_OK);
  out_flush(out);
  EXPECT_EQ(src.pos, fail_at < file.size() ? fail_at : file.size()) << "every byte is consumed";
  EXPECT_EQ(src.reads_after_end, 0) << "read again after the end or a failure";
  EXPECT_EQ(std::string(out_block + kOutBlock, kGuard), std::string(kGuard, '~'))
      << "written past the output block";
  return text;
}

}  // namespace kalvo::walk_test

#endif  // KALVO_TEST_WALK_LISTING_H_
