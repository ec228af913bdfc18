#include "chunk_cut.h"

#include <cstring>

namespace kalvo {
namespace {

// SQL: the text bytes that a variable of this header, whole, adds to its
// statement: a text's bytes before its first NUL.
std::size_t text_bytes(const unsigned char* header, std::size_t value_len) {
  if (kalvo_header_type(header) != 'C') return 0;
  const unsigned char* value = header + KALVO_HEADER_SIZE;
  const void* nul = std::memchr(value, 0, value_len);
  return nul != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - value)
                        : value_len;
}

// Reads into c until it holds want bytes (at most kChunkCap - kReadBlock)
// or the source ends.
void fill(Cutter& k, Chunk& c, std::size_t want) {
  while (c.len < want && !k.source_end) {
    std::size_t ask = kChunkCap - c.len < kReadBlock ? kChunkCap - c.len : kReadBlock;
    long n = k.read(k.ctx, c.in.get() + c.len, ask);
    if (n > static_cast<long>(ask)) n = -1;  // as the reader takes it
    if (n <= 0) {
      k.source_end = true;
      k.read_failed = n < 0;
      return;
    }
    c.len += static_cast<std::size_t>(n);
  }
}

}  // namespace

void cut_chunk(Cutter& k, Chunk& c) {
  c.len = 0;
  if (k.carry_len > 0) {
    std::memcpy(c.in.get(), k.carry->in.get() + k.carry->len, k.carry_len);
    c.len = k.carry_len;
    k.carry_len = 0;
  }
  fill(k, c, kChunkTarget);
  // A variable longer than the target is read whole.
  if (c.len >= KALVO_HEADER_SIZE) fill(k, c, KALVO_HEADER_SIZE + kalvo_value_size(c.in.get()));
  c.first = k.position;
  c.batch_rows = k.batch_rows;
  c.batch_text = k.batch_text;
  c.odd = false;
  c.last = false;
  std::size_t at = 0;
  while (c.len - at >= KALVO_HEADER_SIZE) {
    const unsigned char* header = c.in.get() + at;
    std::size_t want = kalvo_value_size(header);
    if (c.len - at - KALVO_HEADER_SIZE < want) break;
    if (k.sql_batches &&
        sql_row_ends_statement(k.batch_rows, k.batch_text, text_bytes(header, want))) {
      k.batch_rows = 0;
      k.batch_text = 0;
    }
    std::uint64_t offset = k.offset;
    k.offset += KALVO_HEADER_SIZE + want;
    ++k.position;
    at += KALVO_HEADER_SIZE + want;
    // Only a letter of no value bytes may be unknown (kalvo_type_known),
    // which makes the file suspect as a reader would (kalvo_suspect).
    if (want == 0 && !k.odd_met && !kalvo_type_known(kalvo_header_type(header))) {
      // The chunk ends with it, so that it is told of before the rest.
      k.odd_met = true;
      c.odd = true;
      c.odd_position = k.position;
      c.odd_offset = offset;
      c.odd_letter = static_cast<unsigned char>(kalvo_header_type(header));
      break;
    }
  }
  if (k.source_end && !c.odd) {
    // A failed read ends the file after its last whole variable; else the
    // reader ends it with what is left (a value cut short, or a tail).
    if (k.read_failed) c.len = at;
    c.last = true;
    k.cut_done = true;
    return;
  }
  k.carry = &c;
  k.carry_len = c.len - at;
  c.len = at;
}

}  // namespace kalvo
