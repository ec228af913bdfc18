// Small helpers for writing into reserved output room. These, and the
// other few-instruction writers of the records (escape_table.h,
// value_text.h, writer.h), are always inlined: link-time optimisation of
// the whole program otherwise leaves some of them calls, which ones
// changing with any change elsewhere.
#ifndef KALVO_EXPORT_PUT_H_
#define KALVO_EXPORT_PUT_H_

#include <cstddef>
#include <cstring>
#include <string>

#include "libkalvo_fe/text_out.h"

namespace kalvo {

// Copies a string literal, without its NUL; returns the end.
template <std::size_t N>
[[gnu::always_inline]] inline char* put(char* p, const char (&s)[N]) {
  std::memcpy(p, s, N - 1);
  return p + N - 1;
}

[[gnu::always_inline]] inline char* put(char* p, const std::string& s) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

// The digit pairs 00 to 99, and one of them written.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
[[gnu::always_inline]] inline void put_pair(char* p, unsigned v) {
  std::memcpy(p, kDigitPairs + 2 * v, 2);
}

// Room reserved for one record, and the longest text written into it
// directly; a longer one is written in chunks of its own.
inline constexpr std::size_t kInlineText = 1024;
inline constexpr std::size_t kRecordRoom = 8 * kInlineText + 8 * 11 + 8 + 512;
// Room for what follows a long text in its record.
inline constexpr std::size_t kTailRoom = 512;

// Makes the end of the reserved room at p the end of out's contents.
[[gnu::always_inline]] inline void out_commit_to(TextOut& out, char* p) {
  out.len = static_cast<std::size_t>(p - out.buf);
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_PUT_H_
