#include "prepared_record.h"

#include <cstdint>
#include <cstring>

namespace kalvo {
namespace {

// The fixed part of a record in the arena, followed by the bytes of its
// file, name (the typed puts'), text or value, and tail.
struct Head {
  const char* line;
  std::uint32_t len, index, file_len, name_len, data_len, tail_len;
  Via via;
  bool logical;
  int width, decimals;
  double number;
  unsigned char header[32];
};

std::size_t rounded(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

std::size_t size_of(const Head& h) {
  return rounded(sizeof h + h.file_len + h.name_len + h.data_len + h.tail_len);
}

const std::string* data_of(const Variable& v) {
  return v.via == Via::kText ? &v.text : v.via == Via::kRaw ? &v.value : nullptr;
}

}  // namespace

bool prepared_append(char* arena, std::size_t cap, std::size_t& used, const Prepared& p,
                     bool has_tail, const Variable& v) {
  const std::string* data = data_of(v);
  Head h{};
  h.line = p.line;
  h.len = static_cast<std::uint32_t>(p.len);
  h.index = static_cast<std::uint32_t>(p.index);
  h.file_len = static_cast<std::uint32_t>(p.file.size());
  h.name_len = v.via == Via::kRaw ? 0 : static_cast<std::uint32_t>(v.name.size());
  h.data_len = data != nullptr ? static_cast<std::uint32_t>(data->size()) : 0;
  h.tail_len = has_tail ? static_cast<std::uint32_t>(p.tail.size()) : 0;
  std::size_t size = size_of(h);
  if (size > cap - used) return false;
  h.via = v.via;
  h.logical = v.logical;
  h.width = v.width;
  h.decimals = v.decimals;
  h.number = v.number;
  std::memcpy(h.header, v.header, sizeof h.header);
  char* out = arena + used;
  std::memcpy(out, &h, sizeof h);
  out += sizeof h;
  std::memcpy(out, p.file.data(), h.file_len);
  out += h.file_len;
  std::memcpy(out, v.name.data(), h.name_len);
  out += h.name_len;
  if (data != nullptr) std::memcpy(out, data->data(), h.data_len);
  out += h.data_len;
  std::memcpy(out, p.tail.data(), h.tail_len);
  used += size;
  return true;
}

bool prepared_next(const char* arena, std::size_t used, std::size_t& read, Prepared& out,
                   Variable& v) {
  if (read >= used) return false;
  Head h;
  std::memcpy(&h, arena + read, sizeof h);
  const char* p = arena + read + sizeof h;
  out.line = h.line;
  out.len = h.len;
  out.index = h.index;
  out.file = std::string_view(p, h.file_len);
  p += h.file_len;
  v.via = h.via;
  v.name.assign(p, h.name_len);
  p += h.name_len;
  if (h.via == Via::kText) v.text.assign(p, h.data_len);
  if (h.via == Via::kRaw) v.value.assign(p, h.data_len);
  p += h.data_len;
  out.tail = std::string_view(p, h.tail_len);
  v.logical = h.logical;
  v.width = h.width;
  v.decimals = h.decimals;
  v.number = h.number;
  std::memcpy(v.header, h.header, sizeof h.header);
  read += size_of(h);
  return true;
}

}  // namespace kalvo
