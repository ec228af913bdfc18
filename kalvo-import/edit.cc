#include "edit.h"

#include <cstring>

#include "typed_value.h"

namespace kalvo {
namespace {

// The typed puts take names of up to 10 bytes, which leave room for the
// NUL, and upper-case them; any other name goes in a header of our own.
constexpr std::size_t kMaxPutName = 10;
constexpr std::size_t kMaxName = 11;          // the whole name field
constexpr std::size_t kMaxText = 0xFFFF - 1;  // the stored length counts the NUL
// What real files hold where a record does not say (D and L: as the
// applications write them).
constexpr int kNumberWidth = 10, kNumberDecimals = 2;
constexpr int kOneByteWidth = 1;

// Most names: ASCII without a NUL, copied as they are. False for the others.
bool ascii_name(const Builder& b, const Record& r, VarName& out) {
  if (!b.encoder->ascii_same || r.name.size() > kMaxName ||
      !is_ascii(r.name.data(), r.name.size(), true))
    return false;
  out.set(r.name.data(), r.name.size());
  return true;
}

std::string check_name(const Builder& b, const Record& r, VarName& out, std::string& scratch) {
  if (ascii_name(b, r, out)) return {};
  if (std::string p = encode_text(*b.encoder, r.name, b.page_name, scratch); !p.empty())
    return "name: " + p;
  if (scratch.size() > kMaxName) return "name longer than 11 bytes";
  if (scratch.find('\0') != std::string::npos) return "name holds a NUL";
  out.set(scratch.data(), scratch.size());
  return {};
}

bool plain_name(const VarName& name) {
  return name.len != 0 && name.len <= kMaxPutName && !name.has_lower_case();
}

// A header of our own: zeros but for the typed fields.
void new_header(unsigned char* h, const VarName& name, unsigned char type, int width,
                int decimals) {
  std::memset(h, 0, 32);
  kalvo_header_edit(h, type, name.c_str(), width, decimals);
}

// The width and decimals of r, or the fallbacks; each 0 to 255.
std::string sizes(const Record& r, int& width, int& decimals) {
  if (r.has_width) {
    if (r.width < 0 || r.width > 255) return "width out of range (0 to 255)";
    width = static_cast<int>(r.width);
  }
  if (r.has_decimals) {
    if (r.decimals < 0 || r.decimals > 255) return "decimals out of range (0 to 255)";
    decimals = static_cast<int>(r.decimals);
  }
  return {};
}

// C: the stored length that the width and decimals say, less the NUL; a
// text that has grown past it grows it. keep: the record's stored header,
// whose width stands where the record gives none.
std::string build_text(const Builder& b, const Record& r, bool keep, const kalvo_var* s,
                       Variable& v) {
  if (r.kind != ValueKind::kString) return "a C value is a text";
  if (std::string p = encode_text(*b.encoder, r.text, b.page_name, v.text); !p.empty()) return p;
  std::size_t len = v.text.size();
  if (len > kMaxText)
    return "text of " + std::to_string(len) + " bytes in the code page, more than 65534";
  if (v.text.find('\0') != std::string::npos) return "text holds a NUL";
  long long w = keep ? kalvo_var_width(s) : 0;
  long long d = keep ? kalvo_var_decimals(s) : 0;
  if (r.has_width) w = r.width;
  if (r.has_decimals) d = r.decimals;
  if (w < -1 || w > 254 || d < 0 || d > 255)
    return "a C width is -1 to 254 and its decimals 0 to 255";
  // Without a width of its own or stored, the text's length is the width
  // (and decimals alone say nothing).
  std::size_t stored = keep || r.has_width ? static_cast<std::size_t>(d * 256 + w + 1) : len + 1;
  if (stored < len) stored = len + 1;  // the text has grown: it wins
  if (!keep && stored == len + 1 && plain_name(v.name)) {
    v.via = Via::kText;
    return {};
  }
  int width = static_cast<int>(stored % 256) - 1, decimals = static_cast<int>(stored / 256);
  if (keep)
    kalvo_header_edit(v.header, -1, nullptr, width, decimals);
  else
    new_header(v.header, v.name, 'C', width, decimals);
  v.via = Via::kValue;
  return {};
}

std::string build_fixed(const Record& r, unsigned char type, bool keep, Variable& v) {
  int width = type == 'N' ? kNumberWidth : type == 'D' || type == 'L' ? kOneByteWidth : 0;
  int decimals = type == 'N' ? kNumberDecimals : 0;
  if (keep) {
    width = v.width;
    decimals = v.decimals;
  }
  if (std::string p = sizes(r, width, decimals); !p.empty()) return p;
  bool absent = false;
  if (type == 'N' || type == 'D') {
    if (std::string p = record_double(r, type, v.number, absent); !p.empty()) return p;
  } else if (type == 'L') {
    if (r.kind == ValueKind::kBool) {
      v.logical = r.logical;
      v.number = r.logical ? 1 : 0;
    } else if (r.kind == ValueKind::kNull && r.cut) {
      absent = true;
    } else if (r.kind == ValueKind::kNull) {
      return "an L value is true or false (null only for a cut value)";
    } else {
      return "an L value is true or false";
    }
  } else if (r.kind != ValueKind::kNull) {
    return "the value of a variable of type '" + std::string(r.type) + "' is null";
  }
  v.width = width;
  v.decimals = decimals;
  // The typed puts write D and L as width 1, decimals 0, and names in upper case.
  bool typed_put =
      !keep && !absent && plain_name(v.name) &&
      (type == 'N' || ((type == 'D' || type == 'L') && width == kOneByteWidth && decimals == 0));
  if (typed_put) {
    v.via = type == 'N' ? Via::kNumber : type == 'D' ? Via::kDate : Via::kLogical;
    return {};
  }
  if (keep)
    kalvo_header_edit(v.header, -1, nullptr, width, decimals);
  else
    new_header(v.header, v.name, type, width, decimals);
  v.value.clear();
  v.text.clear();
  v.via = absent ? Via::kRaw : Via::kValue;
  return {};
}

// The record's stored variable (header and raw bytes) against its typed
// fields: v is set when they still agree; *keep when the type is the
// stored one, so that the stored header is edited rather than replaced.
std::string build_from_stored(const Builder& b, const Record& r, kalvo_var const* s,
                              unsigned char type, Variable& v, bool& done) {
  std::memcpy(v.header, r.header, 32);
  done = raw_matches(b, r, s, v.scratch);
  if (done) {
    v.value = r.raw;
    v.via = Via::kRaw;
    return {};
  }
  if (kalvo_var_type(s) != type) return {};
  v.width = kalvo_var_width(s);
  v.decimals = kalvo_var_decimals(s);
  std::size_t len;
  const char* name = kalvo_var_name(s, &len);
  if (same_text(b, r.name, name, len, v.scratch)) {
    v.name.set(name, len);
  } else {
    if (std::string p = check_name(b, r, v.name, v.scratch); !p.empty()) return p;
    kalvo_header_edit(v.header, -1, v.name.c_str(), v.width, v.decimals);
  }
  return {};
}

}  // namespace

std::string build_variable(const Builder& b, const Record& r, Variable& v) {
  if (!r.has_name) return "missing field 'name'";
  if (!r.has_type) return "missing field 'type'";
  if (!r.has_value) return "missing field 'value'";
  if (r.has_raw != r.has_header)
    return r.has_raw ? "'raw' without 'header'" : "'header' without 'raw'";
  unsigned char type = 0;
  if (!ascii_type(b, r, type))
    if (std::string p = type_letter(b, r, type); !p.empty()) return p;
  // A stored letter may be any byte. A lower-case c, n, d or l with a
  // value is a mistyped C, N, D or L; without one, an odd letter.
  bool lower = type == 'c' || type == 'n' || type == 'd' || type == 'l';
  if (!r.has_header && lower && r.kind != ValueKind::kNull)
    return std::string("type '") + static_cast<char>(type) +
           "': the type letters are upper case ('" + static_cast<char>(type - 'a' + 'A') + "')";
  if (!r.has_header) {
    if (!ascii_name(b, r, v.name))
      if (std::string p = check_name(b, r, v.name, v.scratch); !p.empty()) return p;
    if (type == 'C') return build_text(b, r, false, nullptr, v);
    return build_fixed(r, type, false, v);
  }
  // The stored variable, read back as a file holding it alone.
  v.stored.assign(reinterpret_cast<const char*>(r.header), 32);
  v.stored += r.raw;
  kalvo_reader* reader = nullptr;
  if (kalvo_open_memory(v.stored.data(), v.stored.size(), &reader) != KALVO_OK)
    return "out of memory";
  const kalvo_var* s = nullptr;
  kalvo_next(reader, &s);
  std::size_t value_len = 0;
  kalvo_var_value(s, &value_len);
  std::string p;
  bool done = false;
  bool keep = false;
  if (value_len < r.raw.size()) {
    p = "raw holds " + std::to_string(r.raw.size()) + " bytes, the header at most " +
        std::to_string(value_len);
  } else {
    p = build_from_stored(b, r, s, type, v, done);
    keep = !done && kalvo_var_type(s) == type;
  }
  if (p.empty() && !done && !keep) p = check_name(b, r, v.name, v.scratch);
  if (p.empty() && !done)
    p = type == 'C' ? build_text(b, r, keep, s, v) : build_fixed(r, type, keep, v);
  kalvo_close(reader);
  return p;
}

int put_variable(kalvo_writer* w, const Variable& v) {
  switch (v.via) {
    case Via::kText:
      return kalvo_put_text(w, v.name.c_str(), v.text.data(), v.text.size());
    case Via::kNumber:
      return kalvo_put_number(w, v.name.c_str(), v.number, v.width, v.decimals);
    case Via::kDate:
      return kalvo_put_date(w, v.name.c_str(), v.number);
    case Via::kLogical:
      return kalvo_put_logical(w, v.name.c_str(), v.logical ? 1 : 0);
    case Via::kValue:
      return kalvo_put_value(w, v.header, v.text.data(), v.text.size(), v.number);
    case Via::kRaw:
      break;
  }
  return kalvo_put_raw(w, v.header, v.value.data(), v.value.size());
}

}  // namespace kalvo
