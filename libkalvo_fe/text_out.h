// Output built in memory and handed on in large blocks.
#ifndef KALVO_FE_TEXT_OUT_H_
#define KALVO_FE_TEXT_OUT_H_

#include <cstddef>
#include <cstring>

namespace kalvo {

// Writes all n bytes to the sink behind ctx. Returns 0, or an errno value
// naming the failure.
using WriteFn = int (*)(void* ctx, const char* data, std::size_t n);

struct TextOut {
  WriteFn write = nullptr;
  void* ctx = nullptr;
  char* buf = nullptr;
  std::size_t cap = 0;
  std::size_t len = 0;
  int error = 0;  // first write failure; once set, nothing more is written
};

void out_init(TextOut& o, WriteFn write, void* ctx, char* buf, std::size_t cap);

// Hands the buffered bytes to the sink. Returns false if any write failed.
bool out_flush(TextOut& o);

// Returns room for n bytes (n <= o.cap) at the end of the buffer, flushing
// first if needed. The caller writes into it and then calls out_commit.
inline char* out_reserve(TextOut& o, std::size_t n) {
  if (o.cap - o.len < n) out_flush(o);
  return o.buf + o.len;
}

inline void out_commit(TextOut& o, std::size_t n) { o.len += n; }

void out_bytes(TextOut& o, const char* data, std::size_t n);

inline void out_char(TextOut& o, char c) {
  if (o.len == o.cap) out_flush(o);
  o.buf[o.len++] = c;
}

inline void out_text(TextOut& o, const char* s) { out_bytes(o, s, std::strlen(s)); }

}  // namespace kalvo

#endif  // KALVO_FE_TEXT_OUT_H_
