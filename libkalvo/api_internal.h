// The handles of the public API (include/kalvo.h), shared by its units.
#ifndef KALVO_API_INTERNAL_H_
#define KALVO_API_INTERNAL_H_

#include <cstddef>
#include <cstdint>

#include "api_file.h"
#include "block_reader.h"
#include "kalvo.h"
#include "memfile_format.h"

namespace kalvo {

inline constexpr std::size_t kApiBlockSize = 64 * 1024;
// A character value's stored length is a 16-bit number, so one fixed buffer
// holds any value, with a byte to spare for the NUL after a text.
inline constexpr std::size_t kMaxValueSize = 0xFFFF;

struct ReplaceTarget;
struct ReplaceBatch;

enum class SourceKind : unsigned char { kMemory, kCallback, kFile };

}  // namespace kalvo

struct kalvo_var {
  // The 32 header bytes: in the reader's block or tail, or in header_copy.
  const unsigned char* header;
  unsigned char header_copy[kalvo::kHeaderSize];
  const char* name;  // NUL-terminated: in header, or whole_name for a name of 11 bytes
  std::size_t name_len;
  char whole_name[kalvo::kNameSize + 1];
  // The value bytes present: in the reader's block where they lie there
  // whole (it is refilled only by the next kalvo_next), else in buffer. A
  // text is always followed by a NUL: its own, or one put after it in
  // buffer.
  const unsigned char* value;
  std::size_t value_len;
  std::size_t text_len;  // C only (not set for other types): bytes before the first NUL
  bool cut;
  std::uint64_t index;                             // variables before it; all ones before the first
  const kalvo_reader* reader;                      // that holds it: where the input stands
  unsigned char buffer[kalvo::kMaxValueSize + 1];  // +1: the NUL after a text
};

struct kalvo_reader {
  kalvo::SourceKind kind;
  // kMemory
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
  // kCallback
  kalvo_read_fn read;
  void* ctx;
  // kFile
  kalvo::ApiFile file;

  int status;  // KALVO_OK while variables may follow, then KALVO_END or an error
  int os_error;
  bool failed;           // the source failed (set by the fill function)
  std::uint64_t filled;  // bytes the source gave: those of the block read are the last
  // The first reason the file looks like no memory file (0 for none), and
  // the variable that gave it.
  int suspect;
  std::uint64_t suspect_index;
  std::uint64_t suspect_offset;
  unsigned char tail[kalvo::kHeaderSize];
  std::size_t tail_len;  // at KALVO_END the tail's length; before, the last header's
  kalvo::BlockReader in;
  kalvo_var var;
  unsigned char block[kalvo::kApiBlockSize];
};

// A file being replaced (kalvo_output_create, kalvo_create).
struct kalvo_output {
  kalvo::ReplaceTarget* target;
  int status;  // KALVO_OK, or KALVO_ERR_WRITE once a write failed
  int os_error;
};

struct kalvo_batch {
  kalvo::ReplaceBatch* files;
};

struct kalvo_writer {
  // A callback sink, or else a file being replaced.
  kalvo_write_fn write;
  void* ctx;
  kalvo_output* output;

  int status;  // KALVO_OK, or KALVO_ERR_WRITE once the sink failed
  int os_error;
  bool cut;     // a cut value was put: nothing may follow
  bool tailed;  // the tail was put: nothing may follow
  std::size_t used;
  unsigned char block[kalvo::kApiBlockSize];
};

namespace kalvo {

// A new writer that sends its blocks to write(ctx) or, when write is
// nullptr, to output; nullptr when it cannot be allocated.
kalvo_writer* new_writer(kalvo_write_fn write, void* ctx, kalvo_output* output);

// Ends w: hands its last bytes to the sink (unless it failed before) and
// frees it. Returns its status; *output receives its file, to be committed
// or aborted by the caller (nullptr for a callback). On KALVO_ERR_WRITE
// errno says why.
int writer_release(kalvo_writer* w, kalvo_output** output);

// Marks o failed with the errno value err; returns KALVO_ERR_WRITE.
int output_failed(kalvo_output* o, int err);

// kalvo_output_create, with a temporary file named from the start when
// named (see replace_begin).
int output_begin(const char* path, bool named, kalvo_output** out);

// kalvo_create of a writer into o, or else o's status.
int writer_into(int status, kalvo_output* o, kalvo_writer** out);

// Hands n bytes to the writer's block, which goes to the sink whenever it
// fills (the whole blocks of a run that fills it alone go straight
// through); the writer's status.
int writer_emit(kalvo_writer* w, const void* data, std::size_t n);

// Whether a put may go ahead: KALVO_OK, or why not.
int writer_may_put(const kalvo_writer* w);

// A new reader of the given kind with its block reader set up, or nullptr.
kalvo_reader* new_reader(SourceKind kind);

// The byte offset of the header of r's current variable, the one kalvo_next
// gave last: the bytes consumed, which end with its value, less its size.
inline std::uint64_t var_offset(const kalvo_reader* r) {
  std::uint64_t consumed = r->filled - (r->in.len - r->in.pos);
  return consumed - kHeaderSize - r->var.value_len;
}

}  // namespace kalvo

#endif  // KALVO_API_INTERNAL_H_
