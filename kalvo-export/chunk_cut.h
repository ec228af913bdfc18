// The chunks of a file exported on several processors (export_chunks.h),
// and how the reading thread fills and cuts them.
#ifndef KALVO_EXPORT_CHUNK_CUT_H_
#define KALVO_EXPORT_CHUNK_CUT_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kalvo.h"
#include "writer.h"

namespace kalvo {

// A chunk is filled until it holds kChunkTarget bytes and its first
// variable whole, each read asking for at most kReadBlock; what follows its
// last whole variable starts the next one. Small chunks keep the slots that
// the reads fill in the reading processor's cache, which halves the cost of
// the reads.
inline constexpr std::size_t kChunkTarget = 32 * 1024;
inline constexpr std::size_t kReadBlock = 32 * 1024;
// A chunk holds at least one whole variable (or the file's end): it may
// grow to the largest one, and a read more.
inline constexpr std::size_t kLargestVariable = KALVO_HEADER_SIZE + KALVO_VALUE_MAX;
inline constexpr std::size_t kChunkCap = kChunkTarget + kLargestVariable + kReadBlock;

struct Chunk {
  std::unique_ptr<unsigned char[]> in;  // kChunkCap bytes
  std::size_t len = 0;                  // whole variables; the last chunk: all that is left
  std::size_t first = 0;                // the variables of the file before it
  // SQL: the INSERT statement open at its start; once written, at its end.
  std::size_t batch_rows = 0;
  std::size_t batch_text = 0;
  bool last = false;  // the file ends with it
  // Its last variable is the file's first odd one, at this position (from
  // 1) and offset, of this letter.
  bool odd = false;
  std::size_t odd_position = 0;
  std::uint64_t odd_offset = 0;
  unsigned char odd_letter = 0;
  // Written by a worker: its records, their count, and ENOMEM when they
  // could not be kept.
  std::string out;
  std::size_t count = 0;
  int error = 0;
  std::atomic<bool> done{false};
};

// The reading thread's place in the file.
struct Cutter {
  kalvo_read_fn read = nullptr;
  void* ctx = nullptr;
  bool sql_batches = false;      // the format's statements hold kBatchRows rows at most
  const Chunk* carry = nullptr;  // the chunk whose bytes after its len start the next
  std::size_t carry_len = 0;
  bool source_end = false;  // read to its end, or to a failed read
  bool read_failed = false;
  bool cut_done = false;     // the last chunk has been filled
  std::size_t position = 0;  // variables cut so far
  std::uint64_t offset = 0;  // bytes of them
  bool odd_met = false;
  std::size_t batch_rows = 0;  // SQL: as the writer will count them
  std::size_t batch_text = 0;
};

// Fills c with what follows in the file and cuts it after its last whole
// variable (or its first odd one); the last chunk takes all that is left,
// but after a failed read only the whole variables read before it.
void cut_chunk(Cutter& k, Chunk& c);

}  // namespace kalvo

#endif  // KALVO_EXPORT_CHUNK_CUT_H_
