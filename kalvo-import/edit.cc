#include "variable_builder.h"

#include <cstring>

#include "byte_order.h"
#include "memfile_format.h"
#include "typed_value.h"

namespace kalvo {
namespace {

// The typed puts take names of up to 10 bytes, which leave room for the
// NUL; a name that fills the whole field goes in a header of our own.
constexpr std::size_t kMaxPutName = kNameSize - 1;
constexpr std::size_t kMaxText = 0xFFFF - 1;  // the stored length counts the NUL
constexpr unsigned char kTypeFlag = 0x80;     // set in every real file's type byte
// What real files hold where a record does not say (D and L: as the
// applications write them).
constexpr int kNumberWidth = 10, kNumberDecimals = 2;
constexpr int kOneByteWidth = 1;

std::string check_name(const Builder& b, const Record& r, std::string& out) {
  if (std::string p = encode_text(*b.encoder, r.name, b.page_name, out); !p.empty())
    return "name: " + p;
  if (out.empty()) return "empty name";
  if (out.size() > kNameSize) return "name longer than 11 bytes";
  if (out.find('\0') != std::string::npos) return "name holds a NUL";
  return "";
}

bool plain_name(const std::string& name) {
  if (name.size() > kMaxPutName) return false;
  for (char c : name)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

void make_header(unsigned char* h, const std::string& name, unsigned char type, int width,
                 int decimals) {
  std::memset(h, 0, kHeaderSize);
  std::memcpy(h + kNameOffset, name.data(), name.size());
  h[kTypeOffset] = static_cast<unsigned char>(type | kTypeFlag);
  h[kWidthOffset] = static_cast<unsigned char>(width);
  h[kDecimalsOffset] = static_cast<unsigned char>(decimals);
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
  return "";
}

// C: the stored length; the width and decimals say it, less the NUL.
std::string build_text(const Builder& b, const Record& r, bool keep, Variable& v) {
  if (r.kind != ValueKind::kString) return "a C value is a text";
  if (std::string p = encode_text(*b.encoder, r.text, b.page_name, v.text); !p.empty()) return p;
  std::size_t len = v.text.size();
  if (len > kMaxText)
    return "text of " + std::to_string(len) + " bytes in the code page, more than 65534";
  if (v.text.find('\0') != std::string::npos) return "text holds a NUL";
  std::size_t stored = len + 1;
  if (!keep && (r.has_width || r.has_decimals)) {
    long long w = r.has_width ? r.width : static_cast<long long>(len) - 1;
    long long d = r.has_decimals ? r.decimals : 0;
    if (w < -1 || w > 254 || d < 0 || d > 255)
      return "a C width is -1 to 254 and its decimals 0 to 255";
    std::size_t said = static_cast<std::size_t>(d * 256 + w + 1);
    if (said >= len) stored = said;  // else the text has grown: it wins
  }
  if (!keep && stored == len + 1 && plain_name(v.name)) {
    v.via = Via::kText;
    return "";
  }
  if (!keep) make_header(v.header, v.name, kTypeCharacter, 0, 0);
  store_u16le(v.header + kWidthOffset, static_cast<std::uint16_t>(stored));
  v.value = v.text;
  v.value.resize(stored, '\0');
  v.via = Via::kRaw;
  return "";
}

std::string build_fixed(const Record& r, unsigned char type, bool keep, Variable& v) {
  int width = type == kTypeNumeric                        ? kNumberWidth
              : type == kTypeDate || type == kTypeLogical ? kOneByteWidth
                                                          : 0;
  int decimals = type == kTypeNumeric ? kNumberDecimals : 0;
  if (keep) {
    width = v.header[kWidthOffset];
    decimals = v.header[kDecimalsOffset];
  }
  if (std::string p = sizes(r, width, decimals); !p.empty()) return p;
  bool absent = false;
  unsigned char bytes[kDoubleValueSize];
  std::size_t n = 0;
  if (type == kTypeNumeric || type == kTypeDate) {
    if (std::string p = record_double(r, type, v.number, absent); !p.empty()) return p;
    store_f64le(bytes, v.number);
    n = sizeof bytes;
  } else if (type == kTypeLogical) {
    if (r.kind == ValueKind::kBool) {
      v.logical = r.logical;
      bytes[0] = r.logical ? 1 : 0;
      n = 1;
    } else if (r.kind == ValueKind::kNull && r.cut) {
      absent = true;
    } else {
      return "an L value is true or false";
    }
  } else if (r.kind != ValueKind::kNull) {
    return "the value of a variable of type '" + std::string(r.type) + "' is null";
  }
  v.width = width;
  v.decimals = decimals;
  // The typed puts write D and L as width 1, decimals 0, and names in upper case.
  bool typed_put = !keep && !absent && plain_name(v.name) &&
                   (type == kTypeNumeric || ((type == kTypeDate || type == kTypeLogical) &&
                                             width == kOneByteWidth && decimals == 0));
  if (typed_put) {
    v.via = type == kTypeNumeric ? Via::kNumber : type == kTypeDate ? Via::kDate : Via::kLogical;
    return "";
  }
  if (!keep) make_header(v.header, v.name, type, width, decimals);
  v.header[kWidthOffset] = static_cast<unsigned char>(width);
  v.header[kDecimalsOffset] = static_cast<unsigned char>(decimals);
  v.value.assign(reinterpret_cast<const char*>(bytes), absent ? 0 : n);
  v.via = Via::kRaw;
  return "";
}

}  // namespace

std::string build_variable(const Builder& b, const Record& r, Variable& v) {
  if (!r.has_name) return "missing field 'name'";
  if (!r.has_type) return "missing field 'type'";
  if (!r.has_value) return "missing field 'value'";
  if (r.has_raw != r.has_header)
    return r.has_raw ? "'raw' without 'header'" : "'header' without 'raw'";
  if (r.has_header) {
    std::size_t want = value_size(r.header);
    if (r.raw.size() > want)
      return "raw holds " + std::to_string(r.raw.size()) + " bytes, the header at most " +
             std::to_string(want);
    if (raw_matches(b, r, r.header, r.raw, v.scratch)) {
      std::memcpy(v.header, r.header, kHeaderSize);
      v.value = r.raw;
      v.via = Via::kRaw;
      return "";
    }
  }
  unsigned char type = 0;
  if (std::string_view t = r.type;
      b.encoder->ascii_same && t.size() == 1 && t[0] > 0 && t[0] < 0x7F) {
    type = static_cast<unsigned char>(t[0]);  // what the export writes: its own byte
  } else {
    std::string letter;
    if (std::string p = encode_text(*b.encoder, r.type, b.page_name, letter); !p.empty())
      return "type: " + p;
    // A NUL letter is the empty type, as the export writes it.
    if (letter.size() == 1 && letter[0] == '\0') return "type holds a NUL (the empty type is \"\")";
    if (letter.size() > 1 || (letter.size() == 1 && static_cast<unsigned char>(letter[0]) > 0x7F))
      return "type '" + std::string(r.type) + "' is not one ASCII letter";
    type = letter.empty() ? 0 : static_cast<unsigned char>(letter[0]);
  }
  // Raw bytes of the same type whose value was edited: the header is kept,
  // but for what the typed fields say.
  bool keep = r.has_header && header_type(r.header) == type;
  if (keep) {
    std::memcpy(v.header, r.header, kHeaderSize);
    std::size_t len = header_name_length(r.header);
    if (!same_text(b, r.name, reinterpret_cast<const char*>(r.header), len, v.scratch)) {
      if (std::string p = check_name(b, r, v.name); !p.empty()) return p;
      std::memset(v.header + kNameOffset, 0, kNameSize);
      std::memcpy(v.header + kNameOffset, v.name.data(), v.name.size());
    }
  } else if (std::string p = check_name(b, r, v.name); !p.empty()) {
    return p;
  }
  if (type == kTypeCharacter) return build_text(b, r, keep, v);
  return build_fixed(r, type, keep, v);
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
    case Via::kRaw:
      break;
  }
  return kalvo_put_raw(w, v.header, v.value.data(), v.value.size());
}

}  // namespace kalvo
