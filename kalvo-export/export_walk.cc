#include "export_walk.h"

#include <cmath>
#include <cstring>

#include "byte_order.h"
#include "memfile_format.h"
#include "variable.h"

namespace kalvo {
namespace {

Special special_of(double d) {
  if (std::isnan(d)) return Special::kNan;
  if (std::isinf(d)) return d > 0 ? Special::kInf : Special::kMinusInf;
  return Special::kNone;
}

// N: the number, or null with nan/inf/-inf as its text.
void set_number(Variable& v, double d) {
  v.special = special_of(d);
  if (v.special == Special::kNone) {
    v.kind = ValueKind::kNumber;
    v.number = d;
  }
}

// D: a date, null for the blank date, and for any other day null with the
// stored number kept as julian (or as text when it is NaN or infinite).
void set_date(Variable& v, double d) {
  v.date = civil_date(d);
  switch (v.date.kind) {
    case DateKind::kDate:
      v.kind = ValueKind::kDate;
      return;
    case DateKind::kBlank:
      return;
    case DateKind::kEarly:
    case DateKind::kFar:
      v.special = special_of(d);
      if (v.special == Special::kNone) {
        v.has_julian = true;
        v.julian = d;
      }
      return;
  }
}

// Records the first odd variable; true when this is it.
bool note_odd(WalkState& st, unsigned char letter) {
  if (st.odd_met) return false;
  st.odd_met = true;
  st.odd_position = st.position;
  st.odd_offset = st.offset;
  st.odd_letter = letter;
  return true;
}

}  // namespace

bool walk_variables(BlockReader& in, Writer& w, unsigned char* text_buffer, WalkState& st) {
  unsigned char header_scratch[kHeaderSize];
  unsigned char value_scratch[kDoubleValueSize];
  Variable v;
  // Once output has failed nothing more can be written, and an endless
  // input (a device, a pipe) would otherwise keep the run going for ever.
  std::size_t tail_len = 0;
  while (w.out->error == 0) {
    const unsigned char* header = next_header(in, header_scratch, &tail_len);
    if (header == nullptr) {
      writer_tail(w, header_scratch, tail_len);
      break;
    }
    // Everything is taken from the header before the value is read: the
    // header may lie in the input block, which the next read can refill.
    v.position = ++st.position;
    std::memcpy(v.name, header + kNameOffset, kNameSize);
    v.name_len = header_name_length(header);
    v.type = header_type(header);
    v.width = shown_width(header);
    v.decimals = shown_decimals(header);
    std::size_t size = value_size(header);
    v.kind = ValueKind::kNull;
    v.special = Special::kNone;
    v.has_julian = false;
    v.cut = false;
    if (w.raw) std::memcpy(v.header, header, kHeaderSize);

    v.value = value_scratch;  // none, until the value is read
    v.value_len = 0;
    std::size_t got = 0;
    const unsigned char* stored = nullptr;
    switch (v.type) {
      case kTypeCharacter: {
        const unsigned char* t = reader_take(in, size, text_buffer, &got);
        stored = t;
        const void* nul = std::memchr(t, 0, got);
        v.kind = ValueKind::kText;
        v.text = t;
        v.text_len =
            nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - t) : got;
        break;
      }
      case kTypeNumeric:
      case kTypeDate: {
        const unsigned char* p = reader_take(in, size, value_scratch, &got);
        stored = p;
        if (got == size) {
          double d = load_f64le(p);
          if (v.type == kTypeNumeric) {
            set_number(v, d);
          } else {
            set_date(v, d);
          }
        }
        break;
      }
      case kTypeLogical: {
        const unsigned char* p = reader_take(in, size, value_scratch, &got);
        stored = p;
        if (got == size) {
          v.kind = ValueKind::kLogical;
          v.logical = p[0] != 0;
        }
        break;
      }
      default:
        // No value. The first such variable is exported, then told.
        if (note_odd(st, v.type)) {
          writer_variable(w, v);
          st.offset += kHeaderSize;
          return true;
        }
        break;
    }
    v.cut = got < size;
    v.value = stored != nullptr ? stored : value_scratch;
    v.value_len = got;
    writer_variable(w, v);
    st.offset += kHeaderSize + got;
    if (v.cut) {
      writer_tail(w, nullptr, 0);
      break;  // the file ends inside this value
    }
  }
  return false;
}

std::size_t export_variables(BlockReader& in, Writer& w, unsigned char* text_buffer) {
  WalkState st;
  while (walk_variables(in, w, text_buffer, st)) {
  }
  return st.position;
}

bool find_odd_variable(BlockReader& in, unsigned char* text_buffer, WalkState& st) {
  unsigned char header_scratch[kHeaderSize];
  for (;;) {
    const unsigned char* header = next_header(in, header_scratch);
    if (header == nullptr) return false;
    ++st.position;
    unsigned char letter = header_type(header);
    if (!is_known_type(letter) && note_odd(st, letter)) return true;
    std::size_t size = value_size(header), got = 0;
    reader_take(in, size, text_buffer, &got);
    st.offset += kHeaderSize + got;
    if (got < size) return false;
  }
}

}  // namespace kalvo
