#include "libkalvo_fe/text_out.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kalvo {
namespace {

// Fails its first write, then takes every later one.
struct FailsOnce {
  int calls = 0;
  std::string taken;
};

int fail_first_write(void* ctx, const char* data, std::size_t n) {
  auto* s = static_cast<FailsOnce*>(ctx);
  if (s->calls++ == 0) return EIO;
  s->taken.append(data, n);
  return 0;
}

struct Collected {
  std::string taken;
};

int collect(void* ctx, const char* data, std::size_t n) {
  static_cast<Collected*>(ctx)->taken.append(data, n);
  return 0;
}

// Once a write has failed the run has failed: every later flush, whether
// asked for or made by a full block, reports it and writes nothing more.
TEST(TextOut, FailedWriteStaysFailed) {
  for (bool full_block : {false, true}) {
    FailsOnce sink;
    char buf[8];
    TextOut out;
    out_init(out, fail_first_write, &sink, buf, sizeof buf);
    out_text(out, full_block ? "0123456789" : "0123");
    if (!full_block) {
      EXPECT_FALSE(out_flush(out));
    }
    EXPECT_EQ(sink.calls, 1) << full_block;
    EXPECT_EQ(out.error, EIO) << full_block;

    out_text(out, "more than one block of text");
    for (int i = 0; i < 20; ++i) out_char(out, 'c');
    for (int i = 0; i < 5; ++i) {
      std::memset(out_reserve(out, sizeof buf), 'r', sizeof buf);
      out_commit(out, sizeof buf);
    }
    EXPECT_FALSE(out_flush(out)) << full_block;
    EXPECT_FALSE(out_flush(out)) << full_block;
    EXPECT_EQ(sink.calls, 1) << full_block;
    EXPECT_EQ(sink.taken, "") << full_block;
    EXPECT_EQ(out.error, EIO) << full_block;
  }
}

// Whatever is held is written by the flush, down to a single byte, and only
// once.
TEST(TextOut, FlushWritesWhatIsHeld) {
  for (const char* text : {"x", "0123456", "01234567", "012345678"}) {
    Collected sink;
    char buf[8];
    TextOut out;
    out_init(out, collect, &sink, buf, sizeof buf);
    out_text(out, text);
    EXPECT_TRUE(out_flush(out));
    EXPECT_TRUE(out_flush(out));
    EXPECT_EQ(sink.taken, text);
  }
}

}  // namespace
}  // namespace kalvo
