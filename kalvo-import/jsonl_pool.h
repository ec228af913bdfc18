// Threads that parse the lines of jsonl and build their variables ahead of
// the importer, which writes them in order: chunks of whole lines go in,
// and come back in the order they went in, each as the records prepared
// from its first lines up to where a worker stopped. A worker stops at the
// first line it cannot take as it stands (bad, or one whose variable does
// not build); that line and the rest of its chunk are the importer's, so
// that every message and every record are what one thread would give.
#ifndef KALVO_IMPORT_JSONL_POOL_H_
#define KALVO_IMPORT_JSONL_POOL_H_

#include <cstddef>

#include "prepared_record.h"
#include "variable_builder.h"

namespace kalvo {

struct JsonlPool;
struct JsonlChunk;

// The workers for a machine of this many cores, or none (nullptr) on one
// with too few. Bytes up to readable_end may be read after a line.
JsonlPool* jsonl_pool_start(const Builder& b, const char* readable_end);
void jsonl_pool_stop(JsonlPool* pool);

// The end of the chunk that begins at p, within [p, end), which ends after
// a newline: after a newline, or end.
const char* jsonl_chunk_end(const char* p, const char* end);

// Queues the lines [begin, end) (end follows a newline); false when every
// slot is taken.
bool jsonl_pool_queue(JsonlPool* pool, const char* begin, const char* end);

// The oldest queued chunk, once it is prepared; nullptr when none is queued.
JsonlChunk* jsonl_pool_wait(JsonlPool* pool);

// The chunk's next prepared record; false after the last.
bool jsonl_chunk_next(JsonlChunk* chunk, Prepared& out);

// Where the worker stopped (the chunk's end when it took every line), with
// the number of lines before it and the chunk's end.
const char* jsonl_chunk_stop(const JsonlChunk* chunk, std::size_t& lines, const char*& end);

// Done with the oldest chunk.
void jsonl_pool_release(JsonlPool* pool);

// Drops every queued chunk, once no worker reads it.
void jsonl_pool_cancel(JsonlPool* pool);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSONL_POOL_H_
