// Strictly forward reading of a byte source in large blocks.
#ifndef KALVO_BLOCK_READER_H_
#define KALVO_BLOCK_READER_H_

#include <cstddef>

namespace kalvo {

// Fills dst with up to cap bytes from the source behind ctx. Returns the
// count read; 0 at the end of the source, negative on a read failure. A short
// count is not taken as the end: only 0 or a failure is.
using FillFn = long (*)(void* ctx, unsigned char* dst, std::size_t cap);

struct BlockReader {
  FillFn fill = nullptr;
  void* ctx = nullptr;
  unsigned char* buf = nullptr;
  std::size_t cap = 0;
  std::size_t pos = 0;
  std::size_t len = 0;
  bool at_end = false;  // the source said end (or failed); no more fills
};

// Starts reading a source through buf, which the caller owns.
void reader_init(BlockReader& r, FillFn fill, void* ctx, unsigned char* buf, std::size_t cap);

// Makes at least one unread byte available unless the source is exhausted.
// Returns the count of contiguous unread bytes at r.buf + r.pos.
std::size_t reader_fill(BlockReader& r);

// The slow part of reader_take: gathers n bytes into scratch across fills.
const unsigned char* reader_gather(BlockReader& r, std::size_t n, unsigned char* scratch,
                                   std::size_t* got);

// Gives n contiguous bytes: a pointer into the block when they lie there
// whole, otherwise they are gathered into scratch (n bytes). *got receives
// how many bytes were available, less than n only at the end of the source.
// Inline, because the walk takes every header and value through it.
inline const unsigned char* reader_take(BlockReader& r, std::size_t n, unsigned char* scratch,
                                        std::size_t* got) {
  if (r.len - r.pos >= n) {
    const unsigned char* p = r.buf + r.pos;
    r.pos += n;
    *got = n;
    return p;
  }
  return reader_gather(r, n, scratch, got);
}

}  // namespace kalvo

#endif  // KALVO_BLOCK_READER_H_
