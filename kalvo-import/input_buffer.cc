/*
 * Refills the fixed input buffer behind its unread bytes, or drains the whole rest of the input
 * into one string.
 */
#include "input_buffer.h"

#include <cerrno>
#include <cstring>

#include "libkalvo_fe/files.h"

namespace kalvo {

bool input_fill(InputBuffer& in) {
  if (in.begin > 0) {
    // Pointers into the buffer from before this call no longer match its bytes.
    std::memmove(in.data, in.data + in.begin, in.end - in.begin);
    in.end -= in.begin;
    in.begin = 0;
  }
  std::size_t before = in.end;
  while (!in.eof && in.error == 0 && in.end < kInputBufferSize) {
    errno = 0;
    auto* dst = reinterpret_cast<unsigned char*>(in.data + in.end);
    long n = in.read != nullptr ? in.read(in.read_ctx, dst, kInputBufferSize - in.end)
                                : read_memory_file(&in.handle, dst, kInputBufferSize - in.end);
    if (n < 0) {
      in.error = errno != 0 ? errno : EIO;
    } else if (n == 0) {
      in.eof = true;
    } else {
      in.end += static_cast<std::size_t>(n);
    }
  }
  std::memset(in.data + in.end, 0, kInputPadding);
  return in.end > before;
}

bool input_read_all(InputBuffer& in, std::string& s) {
  s.assign(in.data + in.begin, in.end - in.begin);
  // The bytes are in s now; emptying the buffer lets each fill start at offset 0.
  in.begin = in.end = 0;
  while (!in.eof && in.error == 0) {
    // With an empty buffer, false means the end or a failure, and the loop's condition stops it.
    if (!input_fill(in)) continue;
    s.append(in.data, in.end);
    in.end = 0;
  }
  return in.error == 0;
}

}  // namespace kalvo
