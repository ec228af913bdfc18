// Readers of the public API: a file, bytes in memory or a callback, read
// forward in 64 KiB blocks through BlockReader, one variable at a time into
// one fixed buffer, under the rules of memfile_format.h.
#include <cerrno>
#include <cstring>
#include <new>

#include "api_internal.h"

using namespace kalvo;

namespace {

long fill_source(void* ctx, unsigned char* dst, std::size_t cap) {
  auto* r = static_cast<kalvo_reader*>(ctx);
  long n = 0;
  switch (r->kind) {
    case SourceKind::kMemory: {
      std::size_t k = r->size - r->pos < cap ? r->size - r->pos : cap;
      if (k > 0) std::memcpy(dst, r->data + r->pos, k);
      r->pos += k;
      return static_cast<long>(k);
    }
    case SourceKind::kCallback:
      n = r->read(r->ctx, dst, cap);
      // A count beyond what was asked for cannot be taken as bytes.
      if (n > static_cast<long>(cap)) n = -1;
      break;
    case SourceKind::kFile:
      n = api_file_read(&r->file, dst, cap, &r->os_error);
      break;
  }
  if (n < 0) r->failed = true;
  return n;
}

// Reads the value of the header in r->var into r->var.value: as many bytes
// as the type asks for, fewer when the source ends first.
void read_value(kalvo_reader* r) {
  kalvo_var& v = r->var;
  std::size_t want = value_size(v.header);
  std::size_t have = 0;
  while (have < want) {
    std::size_t avail = reader_fill(r->in);
    if (avail == 0) break;
    std::size_t k = avail < want - have ? avail : want - have;
    std::memcpy(v.value + have, r->in.buf + r->in.pos, k);
    r->in.pos += k;
    have += k;
  }
  v.value_len = have;
  v.cut = have < want;
  v.value[have] = 0;
  v.text_len = 0;
  if (header_type(v.header) == kTypeCharacter) {
    const void* nul = std::memchr(v.value, 0, have);
    v.text_len =
        nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - v.value) : have;
  }
}

int finish_open(kalvo_reader* r, kalvo_reader** out) {
  *out = r;
  return KALVO_OK;
}

}  // namespace

namespace kalvo {

kalvo_reader* new_reader(SourceKind kind) {
  auto* r = new (std::nothrow) kalvo_reader;
  if (r == nullptr) return nullptr;
  r->kind = kind;
  r->data = nullptr;
  r->size = 0;
  r->pos = 0;
  r->read = nullptr;
  r->ctx = nullptr;
  r->file = ApiFile{};
  r->status = KALVO_OK;
  r->os_error = 0;
  r->failed = false;
  r->tail_len = 0;
  reader_init(r->in, fill_source, r, r->block, sizeof r->block);
  return r;
}

}  // namespace kalvo

extern "C" {

int kalvo_open(const char* path, kalvo_reader** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  *out = nullptr;
  if (path == nullptr) return KALVO_ERR_ARGUMENT;
  kalvo_reader* r = new_reader(SourceKind::kFile);
  if (r == nullptr) return KALVO_ERR_NOMEM;
  if (api_file_open(path, &r->file) != 0) {
    int saved = errno;
    delete r;
    errno = saved;
    return KALVO_ERR_OPEN;
  }
  return finish_open(r, out);
}

int kalvo_open_memory(const void* data, std::size_t size, kalvo_reader** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  *out = nullptr;
  if (data == nullptr && size > 0) return KALVO_ERR_ARGUMENT;
  kalvo_reader* r = new_reader(SourceKind::kMemory);
  if (r == nullptr) return KALVO_ERR_NOMEM;
  r->data = static_cast<const unsigned char*>(data);
  r->size = size;
  return finish_open(r, out);
}

int kalvo_open_callback(kalvo_read_fn read, void* ctx, kalvo_reader** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  *out = nullptr;
  if (read == nullptr) return KALVO_ERR_ARGUMENT;
  kalvo_reader* r = new_reader(SourceKind::kCallback);
  if (r == nullptr) return KALVO_ERR_NOMEM;
  r->read = read;
  r->ctx = ctx;
  return finish_open(r, out);
}

int kalvo_next(kalvo_reader* r, const kalvo_var** out) {
  if (out != nullptr) *out = nullptr;
  if (r == nullptr || out == nullptr) return KALVO_ERR_ARGUMENT;
  if (r->status != KALVO_OK) return r->status;
  std::size_t tail_len = 0;
  const unsigned char* header = next_header(r->in, r->tail, &tail_len);
  if (header == nullptr) {
    r->tail_len = r->failed ? 0 : tail_len;
    r->status = r->failed ? KALVO_ERR_READ : KALVO_END;
    return r->status;
  }
  kalvo_var& v = r->var;
  std::memcpy(v.header, header, kHeaderSize);
  v.name_len = header_name_length(v.header);
  std::memcpy(v.name, v.header + kNameOffset, v.name_len);
  v.name[v.name_len] = 0;
  read_value(r);
  if (r->failed) {
    r->status = KALVO_ERR_READ;
    return r->status;
  }
  *out = &v;
  return KALVO_OK;
}

const unsigned char* kalvo_tail(const kalvo_reader* r, std::size_t* len) {
  if (len != nullptr) *len = 0;
  if (r == nullptr) return nullptr;
  if (len != nullptr) *len = r->tail_len;
  return r->tail;
}

int kalvo_os_error(const kalvo_reader* r) { return r == nullptr ? 0 : r->os_error; }

void kalvo_close(kalvo_reader* r) {
  if (r == nullptr) return;
  if (r->kind == SourceKind::kFile) api_file_close(&r->file);
  delete r;
}

}  // extern "C"
