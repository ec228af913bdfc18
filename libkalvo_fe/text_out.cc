#include "libkalvo_fe/text_out.h"

namespace kalvo {

void out_init(TextOut& o, WriteFn write, void* ctx, char* buf, std::size_t cap) {
  o.write = write;
  o.ctx = ctx;
  o.buf = buf;
  o.cap = cap;
  o.len = 0;
  o.error = 0;
}

bool out_flush(TextOut& o) {
  if (o.len > 0 && o.error == 0) o.error = o.write(o.ctx, o.buf, o.len);
  // After a failure the bytes are dropped: the run is reported as failed and
  // keeping them would only grow the buffer.
  o.len = 0;
  return o.error == 0;
}

void out_bytes(TextOut& o, const char* data, std::size_t n) {
  while (n > 0) {
    if (o.len == o.cap) out_flush(o);
    std::size_t k = o.cap - o.len < n ? o.cap - o.len : n;
    std::memcpy(o.buf + o.len, data, k);
    o.len += k;
    data += k;
    n -= k;
  }
}

}  // namespace kalvo
