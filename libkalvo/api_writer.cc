// Writers of the public API: variables built in a 64 KiB block that goes to
// the sink whenever it fills, and at the commit.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "api_internal.h"
#include "byte_order.h"

using namespace kalvo;

namespace {

// The bytes that readers skip and the name field after its NUL are zero:
// real files hold leftovers of the saving program's memory there, which no
// reader takes any meaning from.
constexpr unsigned char kTypeFlag = 0x80;              // set in every real file's type byte
constexpr std::size_t kMaxNameLength = kNameSize - 1;  // the field keeps room for the NUL
constexpr std::size_t kMaxTextLength = 0xFFFF - 1;     // the stored length counts the NUL
constexpr int kMaxByteField = 0xFF;

int sink_write(kalvo_writer* w, const void* data, std::size_t n) {
  if (n == 0) return KALVO_OK;
  if (w->write != nullptr) {
    if (w->write(w->ctx, data, n) != 0) w->status = KALVO_ERR_WRITE;
  } else if (kalvo_output_write(w->output, data, n) != KALVO_OK) {
    w->os_error = kalvo_output_os_error(w->output);
    w->status = KALVO_ERR_WRITE;
  }
  return w->status;
}

int flush(kalvo_writer* w) {
  std::size_t n = w->used;
  w->used = 0;
  return sink_write(w, w->block, n);
}

// Whether a typed put may take name: KALVO_OK, or why not; *len its length.
// The name is the bytes before its NUL, so that it cannot hold one.
int check_name(const char* name, std::size_t* len) {
  if (name == nullptr) return KALVO_ERR_ARGUMENT;
  *len = strnlen(name, kMaxNameLength + 1);
  return *len >= 1 && *len <= kMaxNameLength ? KALVO_OK : KALVO_ERR_NAME;
}

bool is_byte_field(int v) { return v >= 0 && v <= kMaxByteField; }

// The bytes 'a' to 'z' of the 8 at p in upper case, all at once: of each
// byte's low 7 bits t, t + 0x1F has its high bit from 'a' on and t + 5
// from '{' on; a byte with a high bit of its own is no letter. Byte by
// byte, so the same on every host.
void upper_case_8(unsigned char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kLows = 0x7F * kOnes, kHighs = 0x80 * kOnes;
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  std::uint64_t t = w & kLows;
  std::uint64_t lower = (t + 0x1F * kOnes) & ~(t + 5 * kOnes) & ~w & kHighs;
  w -= lower >> 2;  // 0x20 off each letter
  std::memcpy(p, &w, 8);
}

// A header as legacy applications write it: the name (len bytes, at most
// 10) in upper case, as they store every name, then zeros; the type letter
// with bit 7 set.
void make_header(unsigned char* h, const char* name, std::size_t len, unsigned char type,
                 unsigned width, unsigned decimals) {
  std::memset(h, 0, kHeaderSize);
  std::memcpy(h + kNameOffset, name, len);
  // The name field's 11 bytes, and zeros after them.
  upper_case_8(h + kNameOffset);
  upper_case_8(h + kNameOffset + 8);
  h[kTypeOffset] = static_cast<unsigned char>(type | kTypeFlag);
  h[kWidthOffset] = static_cast<unsigned char>(width);
  h[kDecimalsOffset] = static_cast<unsigned char>(decimals);
}

// Room for n bytes in the block as it stands, or nullptr: then they go
// through emit, which flushes the block first. Either way the sink is
// handed the same bytes at the same times.
unsigned char* room(kalvo_writer* w, std::size_t n) {
  if (w->used + n > sizeof w->block) return nullptr;
  unsigned char* p = w->block + w->used;
  w->used += n;
  return p;
}

int put(kalvo_writer* w, const unsigned char* header, const void* value, std::size_t len) {
  if (unsigned char* p = room(w, kHeaderSize + len)) {
    std::memcpy(p, header, kHeaderSize);
    if (len > 0) std::memcpy(p + kHeaderSize, value, len);
    return KALVO_OK;
  }
  if (writer_emit(w, header, kHeaderSize) != KALVO_OK) return w->status;
  return writer_emit(w, value, len);
}

int put_double(kalvo_writer* w, const char* name, std::size_t name_len, unsigned char type,
               double value, int width, int decimals) {
  unsigned width_byte = static_cast<unsigned>(width),
           decimals_byte = static_cast<unsigned>(decimals);
  if (unsigned char* p = room(w, kHeaderSize + kDoubleValueSize)) {
    make_header(p, name, name_len, type, width_byte, decimals_byte);
    store_f64le(p + kHeaderSize, value);
    return KALVO_OK;
  }
  unsigned char h[kHeaderSize];
  unsigned char v[kDoubleValueSize];
  make_header(h, name, name_len, type, width_byte, decimals_byte);
  store_f64le(v, value);
  return put(w, h, v, sizeof v);
}

}  // namespace

namespace kalvo {

int writer_emit(kalvo_writer* w, const void* data, std::size_t n) {
  if (w->used + n > sizeof w->block && flush(w) != KALVO_OK) return w->status;
  // A run of a block or more goes straight through, a block at a time: a
  // callback is never handed more than 64 KiB at once.
  const auto* p = static_cast<const unsigned char*>(data);
  for (; n >= sizeof w->block; p += sizeof w->block, n -= sizeof w->block)
    if (sink_write(w, p, sizeof w->block) != KALVO_OK) return w->status;
  if (n > 0) std::memcpy(w->block + w->used, p, n);
  w->used += n;
  return KALVO_OK;
}

int writer_may_put(const kalvo_writer* w) {
  if (w == nullptr) return KALVO_ERR_ARGUMENT;
  if (w->status != KALVO_OK) return w->status;
  return w->cut || w->tailed ? KALVO_ERR_STATE : KALVO_OK;
}

kalvo_writer* new_writer(kalvo_write_fn write, void* ctx, kalvo_output* output) {
  auto* w = new (std::nothrow) kalvo_writer;
  if (w == nullptr) return nullptr;
  w->write = write;
  w->ctx = ctx;
  w->output = output;
  w->status = KALVO_OK;
  w->os_error = 0;
  w->cut = false;
  w->tailed = false;
  w->used = 0;
  return w;
}

int writer_release(kalvo_writer* w, kalvo_output** output) {
  int status = w->status == KALVO_OK ? flush(w) : w->status;
  int err = w->os_error;
  *output = w->output;
  delete w;
  // The writer is gone, so errno is what says why.
  if (status == KALVO_ERR_WRITE && err != 0) errno = err;
  return status;
}

}  // namespace kalvo

extern "C" {

int kalvo_create_callback(kalvo_write_fn write, void* ctx, kalvo_writer** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  *out = nullptr;
  if (write == nullptr) return KALVO_ERR_ARGUMENT;
  *out = new_writer(write, ctx, nullptr);
  return *out == nullptr ? KALVO_ERR_NOMEM : KALVO_OK;
}

int kalvo_put_text(kalvo_writer* w, const char* name, const char* text, std::size_t len) {
  if (int s = writer_may_put(w); s != KALVO_OK) return s;
  std::size_t name_len;
  if (int s = check_name(name, &name_len); s != KALVO_OK) return s;
  if (text == nullptr && len > 0) return KALVO_ERR_ARGUMENT;
  // A NUL would end the text for every reader.
  if (len > kMaxTextLength || (len > 0 && std::memchr(text, 0, len) != nullptr))
    return KALVO_ERR_VALUE;
  std::size_t stored = len + 1;
  if (unsigned char* p = room(w, kHeaderSize + stored)) {
    make_header(p, name, name_len, kTypeCharacter, 0, 0);
    store_u16le(p + kWidthOffset, static_cast<std::uint16_t>(stored));
    if (len > 0) std::memcpy(p + kHeaderSize, text, len);
    p[kHeaderSize + len] = 0;
    return KALVO_OK;
  }
  unsigned char h[kHeaderSize];
  make_header(h, name, name_len, kTypeCharacter, 0, 0);
  store_u16le(h + kWidthOffset, static_cast<std::uint16_t>(stored));
  if (put(w, h, text, len) != KALVO_OK) return w->status;
  const unsigned char nul = 0;
  return writer_emit(w, &nul, 1);
}

int kalvo_put_number(kalvo_writer* w, const char* name, double value, int width, int decimals) {
  if (int s = writer_may_put(w); s != KALVO_OK) return s;
  std::size_t name_len;
  if (int s = check_name(name, &name_len); s != KALVO_OK) return s;
  if (!is_byte_field(width) || !is_byte_field(decimals)) return KALVO_ERR_VALUE;
  return put_double(w, name, name_len, kTypeNumeric, value, width, decimals);
}

int kalvo_put_date(kalvo_writer* w, const char* name, double day_number) {
  if (int s = writer_may_put(w); s != KALVO_OK) return s;
  std::size_t name_len;
  if (int s = check_name(name, &name_len); s != KALVO_OK) return s;
  return put_double(w, name, name_len, kTypeDate, day_number, 1, 0);
}

int kalvo_put_logical(kalvo_writer* w, const char* name, int value) {
  if (int s = writer_may_put(w); s != KALVO_OK) return s;
  std::size_t name_len;
  if (int s = check_name(name, &name_len); s != KALVO_OK) return s;
  unsigned char h[kHeaderSize];
  make_header(h, name, name_len, kTypeLogical, 1, 0);
  const unsigned char v = value != 0 ? 1 : 0;
  return put(w, h, &v, 1);
}

int kalvo_put_raw(kalvo_writer* w, const unsigned char header[32], const void* value,
                  std::size_t len) {
  if (int s = writer_may_put(w); s != KALVO_OK) return s;
  if (header == nullptr || (value == nullptr && len > 0)) return KALVO_ERR_ARGUMENT;
  std::size_t want = value_size(header);
  if (len > want) return KALVO_ERR_VALUE;
  if (put(w, header, value, len) != KALVO_OK) return w->status;
  w->cut = len < want;
  return KALVO_OK;
}

int kalvo_put_tail(kalvo_writer* w, const void* bytes, std::size_t len) {
  if (w == nullptr) return KALVO_ERR_ARGUMENT;
  if (w->status != KALVO_OK) return w->status;
  // After a cut value, bytes would join it: only an empty tail may follow.
  if (w->tailed || (w->cut && len > 0)) return KALVO_ERR_STATE;
  if (bytes == nullptr && len > 0) return KALVO_ERR_ARGUMENT;
  if (len > kMaxTailSize) return KALVO_ERR_VALUE;
  if (writer_emit(w, bytes, len) != KALVO_OK) return w->status;
  w->tailed = true;
  return KALVO_OK;
}

int kalvo_writer_os_error(const kalvo_writer* w) { return w == nullptr ? 0 : w->os_error; }

}  // extern "C"
