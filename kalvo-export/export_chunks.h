// A big file exported on several processors: this thread reads the file
// forward and cuts it, at variable boundaries, into chunks of about 128 KiB;
// worker threads each write the records of a chunk, through the public
// API's memory reader, into a buffer of their own; this thread hands the
// buffers to the output in file order. The output is byte for byte the one
// walk_variables gives.
#ifndef KALVO_EXPORT_EXPORT_CHUNKS_H_
#define KALVO_EXPORT_EXPORT_CHUNKS_H_

#include "export_walk.h"
#include "kalvo.h"
#include "writer.h"

namespace kalvo {

struct ChunkPool;

// Whether chunks can write what w writes: all records, and none of --raw's
// fields (a file's tail goes into its last record).
bool chunks_suit(const Writer& w);

// Starts workers threads (at least 1) that write records as w does, from
// w as it stands after writer_begin_file. nullptr when none could start.
ChunkPool* chunk_pool_start(const Writer& w, unsigned workers);

// walk_variables over the file that read gives (as kalvo_open_callback
// takes it): the same records, the same stop at the first odd variable
// (true; called again, it goes on), the same end (false) and state in st,
// a read failure ending it where it would, and no more reading once w's
// output has failed. Afterwards w stands as walk_variables leaves it.
bool walk_chunks(ChunkPool* pool, Writer& w, kalvo_read_fn read, void* ctx, WalkState& st);

// Stops the workers, wherever they are, and frees the pool (nullptr:
// nothing).
void chunk_pool_stop(ChunkPool* pool);

}  // namespace kalvo

#endif  // KALVO_EXPORT_EXPORT_CHUNKS_H_
