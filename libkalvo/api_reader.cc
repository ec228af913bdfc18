// Readers of the public API: a file, bytes in memory or a callback, read
// forward in 64 KiB blocks through BlockReader, one variable at a time
// (its value left in the block, or gathered into one fixed buffer where it
// crosses the block's edge), under the rules of memfile_format.h; on the
// way it counts the variables and the bytes, and notes the first reason
// the file looks like no memory file.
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
      r->filled += k;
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
  if (n > 0) r->filled += static_cast<std::uint64_t>(n);
  return n;
}

// A character value's text: the bytes before its first NUL, followed by a
// NUL: its own, or, in a value that has none (cut or damaged), one put
// after it in the buffer.
void find_text(kalvo_var& v) {
  const void* nul = std::memchr(v.value, 0, v.value_len);
  if (nul != nullptr) {
    v.text_len = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - v.value);
    return;
  }
  if (v.value != v.buffer) std::memcpy(v.buffer, v.value, v.value_len);
  v.buffer[v.value_len] = 0;
  v.value = v.buffer;
  v.text_len = v.value_len;
}

// The name of the header in v. A name shorter than its field is followed
// by its NUL there; one of the whole field is copied to be given one.
inline void set_name(kalvo_var& v, const unsigned char* header) {
  v.name_len = header_name_length(header);
  v.name = reinterpret_cast<const char*>(header + kNameOffset);
  if (v.name_len == kNameSize) {
    std::memcpy(v.whole_name, header + kNameOffset, kNameSize);
    v.whole_name[kNameSize] = 0;
    v.name = v.whole_name;
  }
}

// Reads the value of the header in r->var: as many bytes as the type asks
// for, fewer when the source ends first. They are left in the block when
// they lie there whole, and gathered into the buffer when they cross its
// edge.
inline void read_value(kalvo_reader* r, std::size_t want) {
  kalvo_var& v = r->var;
  v.value = reader_take(r->in, want, v.buffer, &v.value_len);
  v.cut = v.value_len < want;
  if (header_type(v.header) == kTypeCharacter) find_text(v);
}

// Called for each variable of no value bytes but a text, once kalvo_next
// has taken it (the others have a known letter): a type letter that the
// format does not define makes the file suspect, from the first such one on.
[[gnu::noinline]] void check_type(kalvo_reader* r) {
  if (has_value(header_type(r->var.header)) || r->suspect != 0) return;
  r->suspect = KALVO_SUSPECT_TYPE;
  r->suspect_index = r->var.index;
  r->suspect_offset = var_offset(r);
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
  r->filled = 0;
  r->suspect = 0;
  r->suspect_index = 0;
  r->suspect_offset = 0;
  r->var.index = ~std::uint64_t{0};
  r->var.reader = r;
  r->var.header = r->var.header_copy;
  r->var.value = r->var.buffer;
  r->var.value_len = 0;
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
  kalvo_var& v = r->var;
  // Most variables lie whole in the block, header and value: one test, and
  // both are handed out where they lie. The reader's status is asked only
  // past it: once the reader has ended or failed, its block is empty. (A
  // failed fill ends the reader at once, so no failure is pending here.)
  if (std::size_t left = r->in.len - r->in.pos; left >= kHeaderSize) {
    const unsigned char* header = r->in.buf + r->in.pos;
    // The type byte is read once: every store into v below might, as far
    // as the compiler can tell, change the bytes that header points to.
    unsigned char type = header_type(header);
    std::size_t want = value_size(type, header);
    if (left - kHeaderSize >= want) {
      r->in.pos += kHeaderSize + want;
      v.header = header;
      set_name(v, header);
      v.value = header + kHeaderSize;
      v.value_len = want;
      v.cut = false;
      ++v.index;
      if (type == kTypeCharacter) {
        find_text(v);
      } else if (want == 0) {
        check_type(r);
      }
      *out = &v;
      return KALVO_OK;
    }
  }
  if (r->status != KALVO_OK) return r->status;
  // The counts go straight into the handle: a local whose address is
  // taken would cost every call a stack guard.
  const unsigned char* header = next_header(r->in, r->tail, &r->tail_len);
  if (header == nullptr) {
    if (r->failed) r->tail_len = 0;
    r->status = r->failed ? KALVO_ERR_READ : KALVO_END;
    return r->status;
  }
  // The header stays where it lies (in the block, or gathered into the
  // tail's scratch) unless its value crosses the block's edge: the refill
  // that gathers the value would overwrite it, so it is copied first.
  std::size_t want = value_size(header);
  if (r->in.len - r->in.pos < want) {
    std::memcpy(v.header_copy, header, kHeaderSize);
    header = v.header_copy;
  }
  v.header = header;
  set_name(v, header);
  read_value(r, want);
  if (r->failed) {
    r->status = KALVO_ERR_READ;
    return r->status;
  }
  ++v.index;
  if (want == 0) check_type(r);
  *out = &v;
  return KALVO_OK;
}

const unsigned char* kalvo_tail(const kalvo_reader* r, std::size_t* len) {
  if (len != nullptr) *len = 0;
  if (r == nullptr) return nullptr;
  // Until the end, tail_len counts the bytes of the last header read.
  if (len != nullptr && r->status == KALVO_END) *len = r->tail_len;
  return r->tail;
}

int kalvo_os_error(const kalvo_reader* r) { return r == nullptr ? 0 : r->os_error; }

void kalvo_close(kalvo_reader* r) {
  if (r == nullptr) return;
  if (r->kind == SourceKind::kFile) api_file_close(&r->file);
  delete r;
}

}  // extern "C"
