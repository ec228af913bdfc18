// Drives the writer's typed and raw puts with arbitrary arguments, and
// checks each status against the rules in kalvo.h, worked out here on their
// own: nothing after a cut value or the tail (KALVO_ERR_STATE, looked at
// first), a name of 1 to 10 bytes (KALVO_ERR_NAME), a text of at most 65534
// bytes with no NUL, width and decimals 0 to 255, a raw value no longer than
// its type asks for, a tail of at most 31 bytes (KALVO_ERR_VALUE). Then the
// output is read back: one variable for each put that succeeded, with what
// was put.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kalvo.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

int append(void* ctx, const void* data, std::size_t len) {
  static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), len);
  return 0;
}

// Takes bytes from the input, zeros once it has run out.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
  int i16() { return static_cast<std::int16_t>(byte() | byte() << 8); }
  std::string bytes(std::size_t n) {
    std::string s;
    while (n-- > 0 && pos < size) s += static_cast<char>(data[pos++]);
    return s;
  }
};

struct Put {
  int type;
  std::string name;  // upper-cased, as the writer stores it
  std::string value;
};

std::size_t value_size(const unsigned char* h) {
  switch (h[11] & 0x7F) {
    case 'C':
      return h[16] | h[17] << 8;
    case 'N':
    case 'D':
      return 8;
    case 'L':
      return 1;
    default:
      return 0;
  }
}

// The status a put gets: the writer's state first, then its arguments.
int expected(bool closed, bool name_ok, bool value_ok) {
  if (closed) return KALVO_ERR_STATE;
  if (!name_ok) return KALVO_ERR_NAME;
  return value_ok ? KALVO_OK : KALVO_ERR_VALUE;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  std::string out;
  kalvo_writer* w;
  check(kalvo_create_callback(append, &out, &w) == KALVO_OK);
  std::vector<Put> puts;
  bool closed = false;  // a cut value or the tail was put
  bool tailed = false;
  std::string tail;
  for (int op = 0; op < 16 && in.pos < in.size; ++op) {
    std::uint8_t what = in.byte();
    std::string name = in.bytes(in.byte() % 13);  // may hold NULs, or be too long
    std::size_t name_len = strnlen(name.c_str(), 11);
    bool name_ok = name_len >= 1 && name_len <= 10;
    std::string stored_name = upper(name.substr(0, name_len));
    int status, want;
    switch (what % 6) {
      case 0: {
        std::size_t len = in.byte() == 0xFF ? 65534 + in.byte() % 3 : in.byte();
        std::string text = in.bytes(len);
        text.resize(len, 'x');
        want = expected(closed, name_ok, len <= 65534 && text.find('\0') == std::string::npos);
        status = kalvo_put_text(w, name.c_str(), text.data(), len);
        if (want == KALVO_OK) puts.push_back({'C', stored_name, text + '\0'});
        break;
      }
      case 1: {
        int width = in.i16(), decimals = in.i16();
        std::string bits = in.bytes(8);
        bits.resize(8, '\0');
        double value;
        std::memcpy(&value, bits.data(), 8);
        want = expected(closed, name_ok,
                        width >= 0 && width <= 255 && decimals >= 0 && decimals <= 255);
        status = kalvo_put_number(w, name.c_str(), value, width, decimals);
        if (want == KALVO_OK) puts.push_back({'N', stored_name, ""});
        break;
      }
      case 2:
        want = expected(closed, name_ok, true);
        status = kalvo_put_date(w, name.c_str(), in.i16() + 2451604.0);
        if (want == KALVO_OK) puts.push_back({'D', stored_name, ""});
        break;
      case 3: {
        int value = in.byte();
        want = expected(closed, name_ok, true);
        status = kalvo_put_logical(w, name.c_str(), value);
        if (want == KALVO_OK)
          puts.push_back({'L', stored_name, std::string(1, value ? '\1' : '\0')});
        break;
      }
      case 4: {
        std::string header = in.bytes(32);
        header.resize(32, '\0');
        const auto* h = reinterpret_cast<const unsigned char*>(header.data());
        std::string value = in.bytes(in.byte());
        want = expected(closed, true, value.size() <= value_size(h));
        status = kalvo_put_raw(w, h, value.data(), value.size());
        if (want == KALVO_OK) {
          std::size_t n = strnlen(header.c_str(), 11);
          puts.push_back({h[11] & 0x7F, header.substr(0, n), value});
          closed = value.size() < value_size(h);
        }
        break;
      }
      default: {
        std::string bytes = in.bytes(in.byte() % 40);
        bool cut = closed && !tailed;
        want = expected(tailed || (cut && !bytes.empty()), true, bytes.size() <= 31);
        status = kalvo_put_tail(w, bytes.data(), bytes.size());
        if (want == KALVO_OK) {
          tail = bytes;
          closed = tailed = true;
        }
        break;
      }
    }
    check(status == want);
  }
  check(kalvo_commit(w) == KALVO_OK);

  // One variable per successful put, then the tail. A tail of 32 bytes or
  // more cannot be: a raw header may make a tail read as more variables
  // only when its value was cut, and then no tail bytes follow.
  kalvo_reader* r;
  check(kalvo_open_memory(out.data(), out.size(), &r) == KALVO_OK);
  const kalvo_var* v;
  std::size_t i = 0;
  while (kalvo_next(r, &v) == KALVO_OK) {
    check(i < puts.size());
    std::size_t n;
    const char* name = kalvo_var_name(v, &n);
    check(puts[i].type == kalvo_var_type(v));
    check(puts[i].name == std::string(name, n));
    const unsigned char* value = kalvo_var_value(v, &n);
    if (puts[i].type != 'N' && puts[i].type != 'D')
      check(puts[i].value == std::string(reinterpret_cast<const char*>(value), n));
    ++i;
  }
  check(i == puts.size());
  std::size_t n;
  const unsigned char* t = kalvo_tail(r, &n);
  check(tail == std::string(reinterpret_cast<const char*>(t), n));
  kalvo_close(r);
  return 0;
}
