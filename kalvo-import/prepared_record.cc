/*
 * Packs records into one byte arena and reads them back in the order they were added, so a
 * variable can be built at one time and written at another. prepared_append lays down a Head and
 * then the bytes it gives lengths for; prepared_next walks them by those lengths and hands out
 * views, which put_prepared passes to the writer. The caller owns the offsets used and read, and
 * both advance by size_of.
 */
#include "prepared_record.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kalvo {
namespace {

// The fixed part of a record in the arena, followed by the bytes of its
// file, name (the typed puts'), text or value, and tail.
struct Head {
  // Only the pointer is kept, not the line's text, so the text must outlive the record.
  const char* line;
  std::uint32_t len, index, file_len, name_len, data_len, tail_len;
  Via via;
  bool same_file;
  bool logical;
  int width, decimals;
  double number;
  unsigned char header[32];
};

// Rounds up to a multiple of 8: 13 gives 20 & ~7 = 16, and 16 stays 16.
std::size_t rounded(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

std::size_t size_of(const Head& h) {
  return rounded(sizeof h + h.file_len + h.name_len + h.data_len + h.tail_len);
}

// Null for a number, date or logical, whose value travels in the Head; data_len is then 0.
const std::string* data_of(const Variable& v) {
  return v.via == Via::kText ? &v.text : v.via == Via::kRaw ? &v.value : nullptr;
}

}  // namespace

bool prepared_append(char* arena, std::size_t cap, std::size_t& used, const LinePlace& at,
                     const Record& r, const Variable& v) {
  // The name with its NUL: kalvo_put_* take it as a C string.
  const std::string* data = data_of(v);
  Head h{};
  h.line = at.line;
  h.len = static_cast<std::uint32_t>(at.len);
  h.index = static_cast<std::uint32_t>(at.index);
  h.file_len = at.same_file ? 0 : static_cast<std::uint32_t>(r.file.size());
  h.name_len = v.via == Via::kRaw ? 0 : static_cast<std::uint32_t>(v.name.size() + 1);
  h.data_len = data != nullptr ? static_cast<std::uint32_t>(data->size()) : 0;
  h.tail_len = r.has_tail ? static_cast<std::uint32_t>(r.tail.size()) : 0;
  std::size_t size = size_of(h);
  // Nothing is written yet, so a record that does not fit leaves arena and used as they were. The
  // subtraction needs used <= cap, or it would wrap.
  if (size > cap - used) return false;
  h.via = v.via;
  h.same_file = at.same_file;
  h.logical = v.logical;
  h.width = v.width;
  h.decimals = v.decimals;
  h.number = v.number;
  std::memcpy(h.header, v.header, sizeof h.header);
  char* out = arena + used;
  std::memcpy(out, &h, sizeof h);
  out += sizeof h;
  std::memcpy(out, r.file.data(), h.file_len);
  out += h.file_len;
  std::memcpy(out, v.name.c_str(), h.name_len);
  out += h.name_len;
  if (data != nullptr) std::memcpy(out, data->data(), h.data_len);
  out += h.data_len;
  std::memcpy(out, r.tail.data(), h.tail_len);
  used += size;
  return true;
}

bool prepared_next(const char* arena, std::size_t used, std::size_t& read, Prepared& out) {
  if (read >= used) return false;
  const char* at = arena + read;
  Head h;
  std::memcpy(&h, at, sizeof h);
  const char* p = at + sizeof h;
  out.line = h.line;
  out.len = h.len;
  out.index = h.index;
  out.file = std::string_view(p, h.file_len);
  p += h.file_len;
  out.name = p;
  p += h.name_len;
  out.data = std::string_view(p, h.data_len);
  p += h.data_len;
  out.tail = std::string_view(p, h.tail_len);
  out.via = h.via;
  out.same_file = h.same_file;
  out.logical = h.logical;
  out.width = h.width;
  out.decimals = h.decimals;
  out.number = h.number;
  // Points at the copy in the arena, since h is gone once this returns.
  out.header = reinterpret_cast<const unsigned char*>(at + offsetof(Head, header));
  read += size_of(h);
  return true;
}

int put_prepared(kalvo_writer* w, const Prepared& p) {
  switch (p.via) {
    case Via::kText:
      return kalvo_put_text(w, p.name, p.data.data(), p.data.size());
    case Via::kNumber:
      return kalvo_put_number(w, p.name, p.number, p.width, p.decimals);
    case Via::kDate:
      return kalvo_put_date(w, p.name, p.number);
    case Via::kLogical:
      return kalvo_put_logical(w, p.name, p.logical ? 1 : 0);
    case Via::kRaw:
      break;
  }
  // Reached by kRaw through its break; the name is not passed here, which is why prepared_append
  // stores none for it.
  return kalvo_put_raw(w, p.header, p.data.data(), p.data.size());
}

}  // namespace kalvo
