// Byte sources that live in memory, as a block reader fills from them (and,
// through a cast of the buffer, a kalvo_read_fn).
#ifndef KALVO_TESTS_MEMORY_SOURCE_H_
#define KALVO_TESTS_MEMORY_SOURCE_H_

#include <cstring>
#include <string>

namespace kalvo {

// Hands out data at most chunk bytes per fill, to exercise block edges.
struct MemorySource {
  std::string data;
  std::size_t chunk = 1 << 20;
  std::size_t pos = 0;
};

inline long fill_from_memory(void* ctx, unsigned char* dst, std::size_t cap) {
  auto* s = static_cast<MemorySource*>(ctx);
  std::size_t n = s->data.size() - s->pos;
  if (n > cap) n = cap;
  if (n > s->chunk) n = s->chunk;
  std::memcpy(dst, s->data.data() + s->pos, n);
  s->pos += n;
  return static_cast<long>(n);
}

// Gives `good` bytes of zeros, then fails; counts fills after the failure.
struct FailingSource {
  std::size_t good;
  bool failed = false;
  int calls_after_failure = 0;
};

inline long fill_then_fail(void* ctx, unsigned char* dst, std::size_t cap) {
  auto* s = static_cast<FailingSource*>(ctx);
  if (s->failed) ++s->calls_after_failure;
  if (s->good == 0) {
    s->failed = true;
    return -1;
  }
  std::size_t n = s->good < cap ? s->good : cap;
  std::memset(dst, 0, n);
  s->good -= n;
  return static_cast<long>(n);
}

}  // namespace kalvo

#endif  // KALVO_TESTS_MEMORY_SOURCE_H_
