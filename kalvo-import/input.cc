/*
 * Keeps a sliding window over the input: the bytes not yet taken move to the front, and reads fill
 * the room behind them.
 */
#include "input.h"

#include <cerrno>
#include <cstring>

#include "libkalvo_fe/files.h"

namespace kalvo {

namespace {

long read_once(InputBuffer& in, std::size_t cap) {
  errno = 0;
  auto* dst = reinterpret_cast<unsigned char*>(in.data + in.end);
  long n =
      in.read != nullptr ? in.read(in.read_ctx, dst, cap) : read_memory_file(&in.handle, dst, cap);
  if (n < 0) {
    // Never left at 0 after a failed read, as input_fill's loop stops only on a nonzero error, the
    // end or a full buffer.
    in.error = errno != 0 ? errno : EIO;
  } else if (n == 0) {
    in.eof = true;
  } else {
    in.end += static_cast<std::size_t>(n);
  }
  return n;
}

}  // namespace

bool input_fill(InputBuffer& in) {
  if (in.begin > 0) {
    std::memmove(in.data, in.data + in.begin, in.end - in.begin);
    in.end -= in.begin;
    in.begin = 0;
  }
  std::size_t before = in.end;
  while (!in.eof && in.error == 0 && in.end < kInputBufferSize)
    read_once(in, kInputBufferSize - in.end);
  std::memset(in.data + in.end, 0, kInputPadding);
  return in.end > before;
}

std::string input_failure(const InputBuffer& in) {
  return in.name + ": " + std::strerror(in.error);
}

}  // namespace kalvo
