#include "record_walk.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "libkalvo_fe/fixed_notation.h"

namespace kalvo {
namespace {

// The header's name field (a name fills it whole when it has no NUL), and
// the bytes after it that the columns show.
constexpr std::size_t kNameField = 11;
constexpr std::size_t kTypeByte = 11;
constexpr std::size_t kWidthByte = 16;
constexpr std::size_t kDecimalsByte = 17;
// The name column is padded to this many characters.
constexpr std::size_t kNameColumn = 10;
constexpr std::size_t kDateSize = 10;

// Name (at most 11) + 2, type + 2, two numbers of 3 + 2, the widest
// fixed-notation value and the line end.
constexpr std::size_t kLineMax = kNameField + 2 + 3 + 2 * 5 + kFixedMaxSize + 1;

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

// A stored number: an IEEE 754 double in little-endian byte order.
double load_double(const unsigned char* b) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
  return std::bit_cast<double>(bits);
}

// The columns before the value, written straight into the output buffer,
// which has room for kLineMax bytes: the fixed-size copies below may write
// past the columns, into room that the value takes later. The name field's
// 11 bytes are copied whole and the padding laid over what follows the
// name. A character variable shows its width byte less one, since its
// stored length counts the terminating NUL.
char* put_columns(char* p, const kalvo_var* v, const unsigned char* header, unsigned char type) {
  std::size_t name_len;
  kalvo_var_name(v, &name_len);
  std::memcpy(p, header, kNameField);
  std::memcpy(p + name_len, kBlanks, sizeof kBlanks);  // padding and separator
  p += (name_len < kNameColumn ? kNameColumn : name_len) + 2;
  p[0] = static_cast<char>(type);
  p[1] = ' ';
  p[2] = ' ';
  int width = type == 'C' ? header[kWidthByte] - 1 : header[kWidthByte];
  std::memcpy(p + 3, kNumberColumns.text[width + 1], 8);
  std::memcpy(p + 8, kNumberColumns.text[header[kDecimalsByte] + 1], 8);
  return p + 13;
}

// The source of list_source, whose failure is taken as its end.
struct ListedSource {
  ListedRead read;
  void* ctx;
};

long read_until_failure(void* ctx, void* buf, std::size_t size) {
  auto* s = static_cast<ListedSource*>(ctx);
  long n = s->read(s->ctx, static_cast<unsigned char*>(buf), size);
  return n < 0 ? 0 : n;
}

}  // namespace

void list_variables(kalvo_reader* r, TextOut& out) {
  const kalvo_var* v;
  // Once output has failed nothing more can be shown, and an endless input
  // (a device, a pipe) would otherwise keep the run going for ever. Output
  // fails only where it is handed on, so it is asked where the room for a
  // line is made: a failure in a long text's copy is seen there too, at the
  // latest once the output block has filled again.
  if (out.error != 0) return;
  while (kalvo_next(r, &v) == KALVO_OK) {
    // The type letter, bit 7 cleared, as kalvo_var_type gives it; read
    // from the header here, with the columns, in one go.
    const unsigned char* header = kalvo_var_header(v);
    unsigned char type = header[kTypeByte] & 0x7F;
    if (out.cap - out.len < kLineMax && !out_flush(out)) return;
    char* line = out.buf + out.len;
    char* p = put_columns(line, v, header, type);

    switch (type) {
      case 'C': {
        // The text up to its first NUL, or as much of it as the file holds.
        std::size_t len;
        const char* text = kalvo_var_text(v, &len);
        // A text of a short value goes straight into the room reserved for
        // the line, which the widest number needs too. The value's length
        // is what is weighed, not the text's: a bound on the text would let
        // the compiler copy it inline, with a string instruction that costs
        // far more than the library's copy for so few bytes.
        std::size_t stored;
        kalvo_var_value(v, &stored);
        if (stored <= kFixedMaxSize) {
          std::memcpy(p, text, len);
          p += len;
          *p++ = '\n';
          break;
        }
        out_commit(out, static_cast<std::size_t>(p - line));
        out_bytes(out, text, len);
        out_char(out, '\n');
        continue;
      }
      case 'N':
      case 'D': {
        // A cut value (fewer than its 8 bytes) shows nothing.
        std::size_t len;
        const unsigned char* value = kalvo_var_value(v, &len);
        if (len == 8) {
          double d = load_double(value);
          if (type == 'N') {
            p += format_fixed(d, p);
          } else {
            kalvo_date_text(d, p);
            p += kDateSize;
          }
        }
        *p++ = '\n';
        break;
      }
      case 'L': {
        std::size_t len;
        const unsigned char* value = kalvo_var_value(v, &len);
        if (len == 1) {
          std::memcpy(p, value[0] != 0 ? ".T." : ".F.", 3);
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

int list_source(ListedRead read, void* ctx, TextOut& out) {
  ListedSource source{read, ctx};
  kalvo_reader* r;
  if (int status = kalvo_open_callback(read_until_failure, &source, &r); status != KALVO_OK)
    return status;
  list_variables(r, out);
  kalvo_close(r);
  return KALVO_OK;
}

}  // namespace kalvo
