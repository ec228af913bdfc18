#include "input_ring.h"

#include <cstring>

namespace kalvo {
namespace {

// The room that a wrap leaves for a read after the line it moves: less,
// and the reader waits for the workers instead.
constexpr std::size_t kWrapRoom = 256 * 1024;

}  // namespace

std::size_t ring_settled(const InputBuffer& in) {
  if (in.eof || in.end == kInputBufferSize) return in.end;
  return in.end >= in.begin + kInputPadding ? in.end - kInputPadding : in.begin;
}

std::size_t ring_read_top(const InputBuffer& in, const char* oldest) {
  if (oldest != nullptr && oldest >= in.data + in.end)
    return static_cast<std::size_t>(oldest - in.data);
  return kInputBufferSize;
}

bool ring_wrap(InputBuffer& in, const char* oldest) {
  std::size_t rest = in.end - in.begin;
  if (in.end != kInputBufferSize || in.begin == 0 ||
      std::memchr(in.data + in.begin, '\n', rest) != nullptr)
    return false;
  if (oldest != nullptr && oldest < in.data + rest + kWrapRoom) return false;
  std::memmove(in.data, in.data + in.begin, rest);
  in.begin = 0;
  in.end = rest;
  return true;
}

}  // namespace kalvo
