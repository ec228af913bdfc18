#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "libkalvo_fe/line_ends.h"
#include "libkalvo_fe/std_streams.h"
#include "libkalvo_fe/write_fully.h"

namespace kalvo {
namespace {

constexpr int kStdout = 1;
constexpr int kStderr = 2;

// The output blocks handed over are at most 64 KiB; with every byte an LF
// they double.
constexpr std::size_t kStage = 64 * 1024;
char g_stage[2 * kStage];

}  // namespace

int prepare_standard_output() {
  // Standard output is a text stream: every LF written, also one inside a
  // name or a value, leaves as CR LF. The line ends are made here rather
  // than by the runtime's text mode, which would cut each block into
  // writes of a couple of KiB; the descriptor itself is put in binary mode
  // so that nothing is translated twice.
  errno = 0;
  if (_setmode(kStdout, _O_BINARY) == -1) return errno != 0 ? errno : EBADF;
  return 0;
}

int write_standard_output(void*, const char* data, std::size_t n) {
  while (n > 0) {
    std::size_t k = n < kStage ? n : kStage;
    if (int err = write_fully(kStdout, g_stage, expand_line_ends(data, k, g_stage)); err != 0)
      return err;
    data += k;
    n -= k;
  }
  return 0;
}

void write_standard_error(const char* data, std::size_t n) { write_fully(kStderr, data, n); }

}  // namespace kalvo
