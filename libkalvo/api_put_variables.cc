// kalvo_put_variables: a run of variables as a file holds them, taken whole
// (the bytes another writer made, or a run of a file).
#include <cstring>

#include "api_internal.h"
#include "memfile_format.h"

using namespace kalvo;

extern "C" {

int kalvo_put_variables(kalvo_writer* w, const void* bytes, std::size_t len) {
  if (int s = writer_may_put(w); s != KALVO_OK) return s;
  if (bytes == nullptr && len > 0) return KALVO_ERR_ARGUMENT;
  // Every header whole; the last value may be cut short, as kalvo_put_raw
  // takes one. The walk comes first, so that bad bytes write nothing.
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::size_t at = 0;
  bool cut = false;
  while (at < len) {
    // Bytes too few for a header are a tail, never part of a variable.
    if (len - at < kHeaderSize) return KALVO_ERR_VALUE;
    std::size_t value = value_size(p + at);
    at += kHeaderSize;
    if (len - at < value) {
      cut = true;
      break;
    }
    at += value;
  }
  if (writer_emit(w, bytes, len) != KALVO_OK) return w->status;
  w->cut = cut;
  return KALVO_OK;
}

}  // extern "C"
