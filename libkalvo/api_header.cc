// The format's rules for bytes that a caller holds, without a reader: the
// type letter of a header and the size of the value that follows it.
#include "api_internal.h"

using namespace kalvo;

static_assert(KALVO_HEADER_SIZE == kHeaderSize && KALVO_NAME_MAX == kNameSize &&
              KALVO_VALUE_MAX == kMaxValueSize);

extern "C" {

int kalvo_header_type(const unsigned char header[kHeaderSize]) {
  return header == nullptr ? 0 : header_type(header);
}

std::size_t kalvo_value_size(const unsigned char header[kHeaderSize]) {
  return header == nullptr ? 0 : value_size(header);
}

int kalvo_type_known(int type) {
  return type >= 0 && type <= 0xFF && has_value(static_cast<unsigned char>(type)) ? 1 : 0;
}

}  // extern "C"
