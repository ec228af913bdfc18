#include "record_walk.h"

#include <cstring>

#include "byte_order.h"
#include "date_text.h"
#include "libkalvo_fe/fixed_notation.h"
#include "memfile_format.h"

namespace kalvo {
namespace {

// Name (at most 11) + 2, type + 2, two numbers of 3 + 2, the widest
// fixed-notation value and the line end.
constexpr std::size_t kLineMax = kNameSize + 2 + 3 + 2 * 5 + kFixedMaxSize + 1;

// "%3d  " for every value from -1 to 255, each in 8 bytes so that it can be
// stored with one fixed-size copy; the 3 bytes past the column are
// overwritten by whatever follows.
struct NumberColumns {
  char text[257][8];
};

constexpr NumberColumns make_number_columns() {
  NumberColumns c{};
  for (int v = -1; v <= 255; ++v) {
    char* t = c.text[v + 1];
    for (int i = 0; i < 8; ++i) t[i] = ' ';
    if (v < 0) {
      t[1] = '-';
      t[2] = '1';
      continue;
    }
    int x = v;
    int i = 2;
    do {
      t[i--] = static_cast<char>('0' + x % 10);
      x /= 10;
    } while (x > 0);
  }
  return c;
}

constexpr NumberColumns kNumberColumns = make_number_columns();
constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// The columns before the value, written straight into the output buffer,
// which has room for kLineMax bytes: the fixed-size copies below may write
// past the columns, into room that the value takes later.
char* put_columns(char* p, const unsigned char* header, unsigned char type) {
  std::size_t name_len = header_name_length(header);
  std::memcpy(p, header + kNameOffset, kNameSize);
  std::memcpy(p + name_len, kBlanks, sizeof kBlanks);  // padding and separator
  p += (name_len < kNameColumn ? kNameColumn : name_len) + 2;
  p[0] = static_cast<char>(type);
  p[1] = ' ';
  p[2] = ' ';
  std::memcpy(p + 3, kNumberColumns.text[shown_width(type, header[kWidthOffset]) + 1], 8);
  std::memcpy(p + 8, kNumberColumns.text[shown_decimals(header) + 1], 8);
  return p + 13;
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
      std::size_t text =
          nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - p) : k;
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
  // Once output has failed nothing more can be shown, and an endless input
  // (a device, a pipe) would otherwise keep the run going for ever.
  while (out.error == 0) {
    const unsigned char* header = next_header(in, header_scratch);
    if (header == nullptr) return;

    unsigned char type = header_type(header);
    char* line = out_reserve(out, kLineMax);
    char* p = put_columns(line, header, type);

    switch (type) {
      case kTypeCharacter: {
        // Fetched before the value is read: the header may point into the
        // input block, which the next read can refill.
        std::size_t size = stored_length(header);
        // A short text that lies whole in the input block goes straight into
        // the room reserved for the line, which the widest number needs too.
        if (size <= kFixedMaxSize && in.len - in.pos >= size) {
          const unsigned char* v = in.buf + in.pos;
          in.pos += size;
          const void* nul = std::memchr(v, 0, size);
          std::size_t text =
              nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - v) : size;
          std::memcpy(p, v, text);
          p += text;
          *p++ = '\n';
          break;
        }
        out_commit(out, static_cast<std::size_t>(p - line));
        copy_text_value(in, out, size);
        out_char(out, '\n');
        continue;
      }
      case kTypeNumeric:
      case kTypeDate: {
        std::size_t got;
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
        std::size_t got;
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
