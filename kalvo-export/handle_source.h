// An open input file as the library's callback source (kalvo_open_callback),
// keeping the reason of a failed read for the message.
#ifndef KALVO_EXPORT_HANDLE_SOURCE_H_
#define KALVO_EXPORT_HANDLE_SOURCE_H_

#include <cerrno>
#include <cstddef>

#include "libkalvo_fe/files.h"

namespace kalvo {

struct Source {
  int handle;
  int error = 0;
};

// A kalvo_read_fn over a Source.
inline long read_handle(void* ctx, void* dst, std::size_t cap) {
  auto* s = static_cast<Source*>(ctx);
  long n = read_memory_file(&s->handle, static_cast<unsigned char*>(dst), cap);
  if (n < 0) s->error = errno != 0 ? errno : EIO;
  return n;
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_HANDLE_SOURCE_H_
