#include "prepared_run.h"

#include <cstdint>
#include <cstring>

#include "memfile_format.h"

namespace kalvo {
namespace {

// The fixed part of a run in the arena, followed by the bytes of its file,
// variables and tail.
struct Head {
  const char* line;
  std::uint32_t len, index, file_len, bytes_len, tail_len;
  bool same_file;
};

std::size_t rounded(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

// The bytes that put_variable writes of v.
std::size_t variable_bytes(const Variable& v) {
  switch (v.via) {
    case Via::kText:
      return kHeaderSize + v.text.size() + 1;
    case Via::kNumber:
    case Via::kDate:
      return kHeaderSize + kDoubleValueSize;
    case Via::kLogical:
      return kHeaderSize + kLogicalValueSize;
    case Via::kRaw:
      break;
  }
  return kHeaderSize + v.value.size();
}

bool is_cut(const Variable& v) {
  return v.via == Via::kRaw && v.value.size() < value_size(v.header);
}

// The open run's writer hands its bytes over here; room for them was
// made sure of before each put.
int take_bytes(void* ctx, const void* data, std::size_t n) {
  auto& rw = *static_cast<RunWriter*>(ctx);
  if (n > rw.cap - rw.data_at - rw.handed) return -1;
  std::memcpy(rw.arena + rw.data_at + rw.handed, data, n);
  rw.handed += n;
  return 0;
}

bool open_run(RunWriter& rw, const LinePlace& at, std::string_view file, std::size_t need) {
  std::size_t file_len = at.same_file ? 0 : file.size();
  std::size_t data_at = rw.used + sizeof(Head) + file_len;
  if (data_at > rw.cap || need > rw.cap - data_at) return false;
  if (kalvo_create_callback(take_bytes, &rw, &rw.w) != KALVO_OK) return false;
  Head h{};
  h.line = at.line;
  h.len = static_cast<std::uint32_t>(at.len);
  h.index = static_cast<std::uint32_t>(at.index);
  h.file_len = static_cast<std::uint32_t>(file_len);
  h.same_file = at.same_file;
  std::memcpy(rw.arena + rw.used, &h, sizeof h);
  if (file_len > 0) std::memcpy(rw.arena + rw.used + sizeof h, file.data(), file_len);
  rw.data_at = data_at;
  rw.bytes = rw.handed = rw.records = 0;
  rw.first = at.line;
  rw.first_index = at.index;
  return true;
}

// Ends the open run with the tail (room for it was made sure of). A run
// without records is left out; one whose bytes the writer did not hand
// over whole is dropped, and no more is added.
bool end_run(RunWriter& rw, std::string_view tail) {
  kalvo_writer* w = rw.w;
  rw.w = nullptr;
  if (rw.records == 0) {
    kalvo_abort(w);
    return true;
  }
  if (kalvo_commit(w) != KALVO_OK || rw.handed != rw.bytes) {
    rw.dropped = true;
    return false;
  }
  char* head = rw.arena + rw.used;
  Head h;
  std::memcpy(&h, head, sizeof h);
  h.bytes_len = static_cast<std::uint32_t>(rw.bytes);
  h.tail_len = static_cast<std::uint32_t>(tail.size());
  std::memcpy(head, &h, sizeof h);
  if (!tail.empty()) std::memcpy(rw.arena + rw.data_at + rw.bytes, tail.data(), tail.size());
  rw.used = rounded(rw.data_at + rw.bytes + tail.size());
  return true;
}

}  // namespace

bool run_add(RunWriter& rw, const LinePlace& at, const Record& r, const Variable& v) {
  if (rw.dropped) return false;
  std::string_view tail = r.has_tail ? std::string_view(r.tail) : std::string_view();
  if (!tail.empty() && (tail.size() > kMaxTailSize || is_cut(v))) return false;
  std::size_t size = variable_bytes(v), need = size + tail.size();
  if (rw.w != nullptr && !at.same_file && !end_run(rw, {})) return false;
  if (rw.w == nullptr) {
    if (!open_run(rw, at, r.file, need)) return false;
  } else if (need > rw.cap - rw.data_at - rw.bytes) {
    return false;
  }
  if (put_variable(rw.w, v) != KALVO_OK) return false;
  rw.bytes += size;
  ++rw.records;
  return tail.empty() || end_run(rw, tail);
}

bool run_end(RunWriter& rw, const char** line, std::size_t* index) {
  if (rw.w != nullptr) end_run(rw, {});
  if (!rw.dropped) return true;
  *line = rw.first;
  *index = rw.first_index;
  return false;
}

bool run_next(const char* arena, std::size_t used, std::size_t& read, Run& out) {
  if (read >= used) return false;
  const char* at = arena + read;
  Head h;
  std::memcpy(&h, at, sizeof h);
  const char* p = at + sizeof h;
  out.line = h.line;
  out.len = h.len;
  out.index = h.index;
  out.same_file = h.same_file;
  out.file = std::string_view(p, h.file_len);
  p += h.file_len;
  out.bytes = std::string_view(p, h.bytes_len);
  p += h.bytes_len;
  out.tail = std::string_view(p, h.tail_len);
  read = static_cast<std::size_t>(rounded(static_cast<std::size_t>(p + h.tail_len - arena)));
  return true;
}

}  // namespace kalvo
