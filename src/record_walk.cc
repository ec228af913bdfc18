#include "record_walk.h"

#include <cstring>

#include "byte_order.h"
#include "date_text.h"
#include "memfile_format.h"
#include "platform/fixed_notation.h"

namespace kalvo {
namespace {

// Name (at most 11) + 2, type + 2, two numbers of 3 + 2, the widest
// fixed-notation value and the line end.
constexpr std::size_t kLineMax = kNameSize + 2 + 3 + 2 * 5 + kFixedMaxSize + 1;

// "%3d  " for values from -1 to 255.
char* put_number_column(char* p, int v) {
  char digits[3] = {' ', ' ', ' '};
  if (v < 0) {
    digits[1] = '-';
    digits[2] = static_cast<char>('0' - v);
  } else {
    int i = 2;
    do {
      digits[i--] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
  }
  std::memcpy(p, digits, 3);
  p[3] = ' ';
  p[4] = ' ';
  return p + 5;
}

// The columns before the value, written straight into the output buffer.
char* put_columns(char* p, const unsigned char* header, unsigned char type) {
  const unsigned char* name = header + kNameOffset;
  const void* nul = std::memchr(name, 0, kNameSize);
  std::size_t name_len = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - name)
                             : kNameSize;
  std::memcpy(p, name, name_len);
  p += name_len;
  if (name_len < kNameColumn) {
    std::memset(p, ' ', kNameColumn - name_len);
    p += kNameColumn - name_len;
  }
  p[0] = ' ';
  p[1] = ' ';
  p[2] = static_cast<char>(type);
  p[3] = ' ';
  p[4] = ' ';
  p += 5;
  int width = header[kWidthOffset];
  // A character variable shows its width less one: the stored length counts
  // the terminating NUL.
  p = put_number_column(p, type == kTypeCharacter ? width - 1 : width);
  return put_number_column(p, header[kDecimalsOffset]);
}

// Copies a character value of the given stored length from in to out up to
// its first NUL, and skips the rest. The value never needs a buffer of its
// own: it goes from the input block to the output block directly.
void copy_text_value(BlockReader& in, TextOut& out, std::size_t stored) {
  bool ended = false;  // NUL seen: the remaining bytes are only skipped
  while (stored > 0) {
    std::size_t avail = reader_fill(in);
    if (avail == 0) return;  // cut short by the end of the file
    std::size_t k = avail < stored ? avail : stored;
    const unsigned char* p = in.buf + in.pos;
    if (!ended) {
      const void* nul = std::memchr(p, 0, k);
      std::size_t text = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - p) : k;
      out_bytes(out, reinterpret_cast<const char*>(p), text);
      ended = nul != nullptr;
    }
    in.pos += k;
    stored -= k;
  }
}

}  // namespace

void list_variables(BlockReader& in, TextOut& out) {
  unsigned char header_scratch[kHeaderSize];
  unsigned char value_scratch[kDoubleValueSize];
  for (;;) {
    std::size_t got;
    const unsigned char* header = reader_take(in, kHeaderSize, header_scratch, &got);
    if (got != kHeaderSize) return;

    unsigned char type = header[kTypeOffset] & kTypeMask;
    // Fetch the stored length before anything else is read: the header may
    // point into the input block, which the next read can refill.
    std::size_t stored = load_u16le(header + kWidthOffset);
    char* line = out_reserve(out, kLineMax);
    char* p = put_columns(line, header, type);

    switch (type) {
      case kTypeCharacter:
        out_commit(out, static_cast<std::size_t>(p - line));
        copy_text_value(in, out, stored);
        out_char(out, '\n');
        continue;
      case kTypeNumeric:
      case kTypeDate: {
        const unsigned char* v = reader_take(in, kDoubleValueSize, value_scratch, &got);
        if (got == kDoubleValueSize) {
          double d = load_f64le(v);
          if (type == kTypeNumeric) {
            p += format_fixed(d, p);
          } else {
            DateText t = date_text(d);
            std::memcpy(p, t.data(), t.size());
            p += t.size();
          }
        }
        *p++ = '\n';
        break;
      }
      case kTypeLogical: {
        const unsigned char* v = reader_take(in, kLogicalValueSize, value_scratch, &got);
        if (got == kLogicalValueSize) {
          std::memcpy(p, v[0] != 0 ? ".T." : ".F.", 3);
          p += 3;
        }
        *p++ = '\n';
        break;
      }
      default:
        // No value and no line end: the next columns follow on this line.
        break;
    }
    out_commit(out, static_cast<std::size_t>(p - line));
  }
}

}  // namespace kalvo
