// jsonl read through the pool's workers: the importer reads the input ahead
// in pieces, into the part of the buffer that no queued chunk holds, while
// the workers prepare the chunks before it, and puts their runs in order.
#ifndef KALVO_IMPORT_JSONL_POOLED_H_
#define KALVO_IMPORT_JSONL_POOLED_H_

#include <string>

#include "jsonl_reader.h"

namespace kalvo {

// The rest of the input, from the buffer as it stands, with s.pool running:
// "" or the problem. The pool is idle after it.
std::string import_pooled(JsonlReader& s);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSONL_POOLED_H_
