#include "input_buffer.h"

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
    in.error = errno != 0 ? errno : EIO;
  } else if (n == 0) {
    in.eof = true;
  } else {
    in.end += static_cast<std::size_t>(n);
  }
  return n;
}

}  // namespace

void input_read_some(InputBuffer& in, std::size_t cap) {
  if (!in.eof && in.error == 0 && cap > 0) read_once(in, cap);
}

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

const char* last_newline(const char* begin, const char* end) {
  for (const char* p = end; p > begin; --p)
    if (p[-1] == '\n') return p - 1;
  return nullptr;
}

bool input_read_all(InputBuffer& in, std::string& s) {
  s.assign(in.data + in.begin, in.end - in.begin);
  in.begin = in.end = 0;
  while (!in.eof && in.error == 0) {
    if (!input_fill(in)) continue;
    s.append(in.data, in.end);
    in.end = 0;
  }
  return in.error == 0;
}

}  // namespace kalvo
