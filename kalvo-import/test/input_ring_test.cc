// The input buffer used as a ring: no read and no move ever writes where a
// queued chunk (or the bytes a parser reads past its end) lies, and they
// do go on when they may.
#include "input_ring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalvo {
namespace {

constexpr std::size_t S = kInputBufferSize;

bool overlap(std::size_t a, std::size_t b, std::size_t c, std::size_t d) { return a < d && c < b; }

TEST(InputRing, NeverWritesWhereAQueuedChunkLies) {
  std::vector<char> bytes(S + kInputPadding, 'x');  // no newline: one line throughout
  const std::size_t at[] = {
      0, 1, 100, 300 * 1024, 700 * 1024, 1024 * 1024, S / 2 + 7, S - 300 * 1024, S - 100, S - 1, S};
  int wraps = 0, reads = 0;
  for (std::size_t begin : at) {
    for (std::size_t end : at) {
      if (end < begin) continue;
      // Queued chunks: none; [oldest, begin) before the bytes not queued; or,
      // once the reads went on at the front, [oldest, S) after them.
      std::vector<std::size_t> oldests = {S + 1};
      for (std::size_t o : at)
        if (o < begin || (o >= end && o < S)) oldests.push_back(o);
      for (std::size_t o : oldests) {
        SCOPED_TRACE("begin " + std::to_string(begin) + " end " + std::to_string(end) + " oldest " +
                     std::to_string(o));
        bool none = o == S + 1;
        bool back = !none && o >= end;
        std::size_t q_begin = none ? 0 : o, q_end = none ? 0 : back ? S : begin;
        InputBuffer in;
        in.data = bytes.data();
        in.begin = begin;
        in.end = end;
        const char* oldest = none ? nullptr : in.data + o;

        std::size_t top = ring_read_top(in, oldest);
        EXPECT_LE(top, S);
        if (top > end) {
          ++reads;
          EXPECT_FALSE(overlap(end, top, q_begin, q_end));
        }
        if (none) {
          EXPECT_EQ(top, S);
        }

        std::size_t settled = ring_settled(in);
        EXPECT_TRUE(settled == begin || settled + kInputPadding <= end || end == S);

        std::size_t rest = end - begin;
        if (ring_wrap(in, oldest)) {
          ++wraps;
          EXPECT_FALSE(overlap(0, rest, q_begin, q_end));
          EXPECT_TRUE(in.begin == 0 && in.end == rest);
          // A read may follow it.
          EXPECT_GT(ring_read_top(in, oldest), in.end);
        } else if (none && end == S && begin > 0) {
          ADD_FAILURE() << "no wrap with nothing queued";
        }
      }
    }
  }
  EXPECT_GT(wraps, 0);
  EXPECT_GT(reads, 0);
}

TEST(InputRing, NoWrapBeforeEveryWholeLineIsQueued) {
  std::vector<char> bytes(S + kInputPadding, 'x');
  bytes[S - 10] = '\n';
  InputBuffer in;
  in.data = bytes.data();
  in.begin = S - 100;
  in.end = S;
  EXPECT_FALSE(ring_wrap(in, nullptr));
  in.begin = S - 9;
  EXPECT_TRUE(ring_wrap(in, nullptr));
  EXPECT_EQ(std::string(in.data, in.end), std::string(9, 'x'));
}

}  // namespace
}  // namespace kalvo
