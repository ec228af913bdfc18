// A record turned into the put that writes it: the typed puts where they
// write exactly what the record says, else the record's stored header with
// its typed fields edited (kalvo_header_edit) and its value, or its raw
// bytes unchanged when the typed fields still say what they say.
#ifndef KALVO_IMPORT_EDIT_H_
#define KALVO_IMPORT_EDIT_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "code_page_encoder.h"
#include "kalvo.h"
#include "record.h"

namespace kalvo {

enum class Via : unsigned char { kRaw, kValue, kText, kNumber, kDate, kLogical };

// A name in the code page: at most 11 bytes, then a NUL.
struct VarName {
  char bytes[12] = {};
  std::size_t len = 0;
  void set(const char* s, std::size_t n) {  // n at most 11
    std::memcpy(bytes, s, n);
    bytes[n] = 0;
    len = n;
  }
  const char* c_str() const { return bytes; }
  // Whether a byte of the name is 'a' to 'z': 8 bytes at a time, the bytes
  // past the name masked off. Of each byte's low 7 bits t, t + 0x1F has its
  // high bit from 'a' on and t + 5 from '{' on; a high bit of its own is
  // no letter.
  bool has_lower_case() const {
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu, kHighs = 0x8080808080808080u;
    std::uint64_t found = 0;
    for (std::size_t at = 0; at < len; at += 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, bytes + at, len - at < 8 ? len - at : 8);
      std::uint64_t t = w & kLows;
      found |= (t + 0x1F * (kLows / 0x7F)) & ~(t + 5 * (kLows / 0x7F)) & ~w & kHighs;
    }
    return found != 0;
  }
};

struct Variable {
  Via via = Via::kRaw;
  VarName name;
  std::string text;             // kText, kValue of C
  double number = 0;            // kNumber, kDate, kValue
  int width = 0, decimals = 0;  // kNumber
  bool logical = false;
  unsigned char header[32];  // kRaw, kValue
  std::string value;         // kRaw: the value bytes
  std::string scratch;       // room for the checks, kept between records
  std::string stored;        // the record's header and raw bytes, as a file holds them
};

struct Builder {
  const Encoder* encoder;
  std::string page_name;  // for messages
};

// Builds v from r. A record with raw bytes whose typed fields still say what
// those bytes say is written from them exactly; otherwise the typed fields
// win. Returns "" or the problem (without the place).
std::string build_variable(const Builder& b, const Record& r, Variable& v);

// Writes v; a KALVO_* status.
int put_variable(kalvo_writer* w, const Variable& v);

}  // namespace kalvo

#endif  // KALVO_IMPORT_EDIT_H_
