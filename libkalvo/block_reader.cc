/*
 * Serves a byte source through one caller-owned block: pos and len bound its unread bytes, and a
 * refill overwrites the block only once they are used up.
 */
#include "block_reader.h"

#include <cstring>

namespace kalvo {

void reader_init(BlockReader& r, FillFn fill, void* ctx, unsigned char* buf, std::size_t cap) {
  r.fill = fill;
  r.ctx = ctx;
  r.buf = buf;
  r.cap = cap;
  r.pos = 0;
  r.len = 0;
  r.at_end = false;
}

std::size_t reader_fill(BlockReader& r) {
  if (r.pos < r.len) return r.len - r.pos;
  r.pos = 0;
  r.len = 0;
  if (r.at_end) return 0;
  long n = r.fill(r.ctx, r.buf, r.cap);
  if (n <= 0) {
    r.at_end = true;
    return 0;
  }
  r.len = static_cast<std::size_t>(n);
  return r.len;
}

const unsigned char* reader_gather(BlockReader& r, std::size_t n, unsigned char* scratch,
                                   std::size_t* got) {
  std::size_t have = 0;
  while (have < n) {
    std::size_t avail = reader_fill(r);
    if (avail == 0) break;
    // With n 32, have 20 and avail 100, k is 12: scratch is not overrun, and 88 bytes stay unread.
    std::size_t k = avail < n - have ? avail : n - have;
    std::memcpy(scratch + have, r.buf + r.pos, k);
    r.pos += k;
    have += k;
  }
  *got = have;
  return scratch;
}

}  // namespace kalvo
