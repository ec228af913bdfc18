// kalvo_header_edit and kalvo_put_value: a variable put from a stored header
// whose typed fields were edited, with its value as the typed puts write it.
// The bytes of the header that the typed fields do not cover are kept.
#include <cstring>

#include "api_internal.h"
#include "byte_order.h"
#include "memfile_format.h"

using namespace kalvo;

namespace {

constexpr unsigned char kTypeFlag = 0x80;  // set in every real file's type byte
constexpr int kMaxByteField = 0xFF;
constexpr long kMaxStoredLength = 0xFFFF;

}  // namespace

extern "C" {

int kalvo_header_edit(unsigned char header[32], int type, const char* name, int width,
                      int decimals) {
  if (header == nullptr) return KALVO_ERR_ARGUMENT;
  if (type < -1 || type > 0x7F) return KALVO_ERR_VALUE;
  std::size_t name_len = name == nullptr ? 0 : strnlen(name, kNameSize + 1);
  if (name_len > kNameSize) return KALVO_ERR_NAME;
  unsigned char letter = type < 0 ? header_type(header) : static_cast<unsigned char>(type);
  // C keeps its stored length in the width and decimals bytes together.
  if (letter == kTypeCharacter) {
    long stored = static_cast<long>(decimals) * 256 + width + 1;
    if (width < -1 || width > kMaxByteField - 1 || decimals < 0 || decimals > kMaxByteField ||
        stored > kMaxStoredLength)
      return KALVO_ERR_VALUE;
    store_u16le(header + kWidthOffset, static_cast<std::uint16_t>(stored));
  } else {
    if (width < 0 || width > kMaxByteField || decimals < 0 || decimals > kMaxByteField)
      return KALVO_ERR_VALUE;
    header[kWidthOffset] = static_cast<unsigned char>(width);
    header[kDecimalsOffset] = static_cast<unsigned char>(decimals);
  }
  if (type >= 0) header[kTypeOffset] = static_cast<unsigned char>(letter | kTypeFlag);
  if (name != nullptr) {
    std::memset(header + kNameOffset, 0, kNameSize);
    std::memcpy(header + kNameOffset, name, name_len);
  }
  return KALVO_OK;
}

int kalvo_put_value(kalvo_writer* w, const unsigned char header[32], const char* text,
                    std::size_t len, double number) {
  if (int s = writer_may_put(w); s != KALVO_OK) return s;
  if (header == nullptr) return KALVO_ERR_ARGUMENT;
  unsigned char bytes[kDoubleValueSize];
  switch (header_type(header)) {
    case kTypeCharacter: {
      std::size_t stored = stored_length(header);
      if (text == nullptr && len > 0) return KALVO_ERR_ARGUMENT;
      if (len > stored || (len > 0 && std::memchr(text, 0, len) != nullptr)) return KALVO_ERR_VALUE;
      if (writer_emit(w, header, kHeaderSize) != KALVO_OK) return w->status;
      if (writer_emit(w, text, len) != KALVO_OK) return w->status;
      static const unsigned char zeros[256] = {};
      for (std::size_t left = stored - len; left > 0;) {
        std::size_t n = left < sizeof zeros ? left : sizeof zeros;
        if (writer_emit(w, zeros, n) != KALVO_OK) return w->status;
        left -= n;
      }
      return KALVO_OK;
    }
    case kTypeNumeric:
    case kTypeDate:
      store_f64le(bytes, number);
      return kalvo_put_raw(w, header, bytes, kDoubleValueSize);
    case kTypeLogical:
      bytes[0] = number != 0 ? 1 : 0;
      return kalvo_put_raw(w, header, bytes, kLogicalValueSize);
    default:
      return kalvo_put_raw(w, header, nullptr, 0);
  }
}

}  // extern "C"
