// Small helpers for writing into reserved output room.
#ifndef KALVO_EXPORT_PUT_H_
#define KALVO_EXPORT_PUT_H_

#include <cstddef>
#include <cstring>
#include <string>

#include "libkalvo_fe/text_out.h"

namespace kalvo {

// Copies a string literal, without its NUL; returns the end.
template <std::size_t N>
char* put(char* p, const char (&s)[N]) {
  std::memcpy(p, s, N - 1);
  return p + N - 1;
}

inline char* put(char* p, const std::string& s) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

// Room reserved for one record, and the longest text written into it
// directly; a longer one is written in chunks of its own.
inline constexpr std::size_t kInlineText = 1024;
inline constexpr std::size_t kRecordRoom = 8 * kInlineText + 8 * 11 + 8 + 512;
// Room for what follows a long text in its record.
inline constexpr std::size_t kTailRoom = 512;

// Makes the end of the reserved room at p the end of out's contents.
inline void out_commit_to(TextOut& out, char* p) {
  out.len = static_cast<std::size_t>(p - out.buf);
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_PUT_H_
