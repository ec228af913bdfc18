// The input, read forward in blocks into one fixed buffer: a reader takes
// whole lines or records from it and asks for more when one runs past its
// end. The buffer is followed by zeroed padding that simdjson may read.
#ifndef KALVO_IMPORT_INPUT_H_
#define KALVO_IMPORT_INPUT_H_

#include <cstddef>
#include <string>

namespace kalvo {

// No line or CSV record may be longer: the longest the export writes (a
// 65534-byte text escaped, with its raw bytes in hex) is about half of it.
inline constexpr std::size_t kInputBufferSize = 2 * 1024 * 1024;
inline constexpr std::size_t kInputPadding = 64;

struct InputBuffer {
  int handle = -1;
  // Where the bytes come from: read_memory_file on handle unless set (the
  // fuzzer's memory).
  long (*read)(void* ctx, unsigned char* dst, std::size_t cap) = nullptr;
  void* read_ctx = nullptr;
  std::string name;                // for messages
  char* data = nullptr;            // kInputBufferSize + kInputPadding bytes
  std::size_t begin = 0, end = 0;  // the bytes not yet taken
  bool eof = false;
  int error = 0;  // the errno of a failed read
};

// Moves the bytes not yet taken to the front and reads until the buffer is
// full or the input ends. False when nothing could be added (the end, a
// failure, or a full buffer).
bool input_fill(InputBuffer& in);

// The message of a failed read: "INPUT: why".
std::string input_failure(const InputBuffer& in);

}  // namespace kalvo

#endif  // KALVO_IMPORT_INPUT_H_
