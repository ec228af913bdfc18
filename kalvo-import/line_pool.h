// Threads that parse the lines of jsonl or csv and build their variables
// ahead of the importer, which writes them in order: chunks of whole lines go in,
// and come back in the order they went in, each as the runs of records
// written from its first lines up to where a worker stopped. A worker stops at the
// first line it cannot take as it stands (bad, or one whose variable does
// not build); that line and the rest of its chunk are the importer's, so
// that every message and every record are what one thread would give.
#ifndef KALVO_IMPORT_LINE_POOL_H_
#define KALVO_IMPORT_LINE_POOL_H_

#include <cstddef>

#include "prepared_run.h"

namespace kalvo {

struct LinePool;
struct LineChunk;

// What a worker does with a chunk, the same for every chunk of an input.
struct LineWork {
  // The state of one worker, made and ended on its thread.
  void* (*begin)(const void* config);
  void (*end)(void* state);
  // Prepares the records of the whole lines [begin, end) (end follows a
  // newline) into arena[used, cap), as runs (run_add). Returns where
  // it stopped (end when it took every line), with the number of lines
  // before it in lines.
  const char* (*prepare)(void* state, const char* begin, const char* end, char* arena,
                         std::size_t cap, std::size_t& used, std::size_t& lines);
  const void* config;  // the caller's, until line_pool_stop
  // The bytes of a chunk: a few hundred lines, whose records fit in 64 KiB
  // prepared.
  std::size_t chunk_size;
};

// The workers for a machine of this many cores, or none (nullptr) on one
// with too few.
LinePool* line_pool_start(const LineWork& work);
void line_pool_stop(LinePool* pool);

// Queues the whole lines [p, end) (end follows a newline) in chunks of
// about the work's chunk_size, each ending after a newline, while slots are
// free; returns where the lines not queued yet begin (end when all are).
const char* line_pool_queue_lines(LinePool* pool, const char* p, const char* end);

// The oldest queued chunk, once it is prepared; nullptr when none is queued.
LineChunk* line_pool_wait(LinePool* pool);

// Where the oldest queued chunk begins; nullptr when none is queued.
const char* line_pool_oldest(const LinePool* pool);

// The oldest queued chunk when it is prepared already; else nullptr.
LineChunk* line_pool_ready(LinePool* pool);

// The chunk's next run; false after the last.
bool line_chunk_next(LineChunk* chunk, Run& out);

// Where the worker stopped (the chunk's end when it took every line), with
// the number of lines before it and the chunk's end.
const char* line_chunk_stop(const LineChunk* chunk, std::size_t& lines, const char*& end);

// Done with the oldest chunk.
void line_pool_release(LinePool* pool);

// Drops every queued chunk, once no worker reads it.
void line_pool_cancel(LinePool* pool);

}  // namespace kalvo

#endif  // KALVO_IMPORT_LINE_POOL_H_
