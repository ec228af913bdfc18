#include "export_walk.h"

#include <cmath>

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

}  // namespace

bool note_odd(WalkState& st, unsigned char letter) {
  if (st.odd_met) return false;
  st.odd_met = true;
  st.odd_position = st.position;
  st.odd_offset = st.offset;
  st.odd_letter = letter;
  return true;
}

std::uint64_t stored_size(const kalvo_var* kv) {
  std::size_t n = 0;
  kalvo_var_value(kv, &n);
  return kHeaderSize + n;
}

void type_variable(const kalvo_var* kv, bool raw, Variable& v) {
  // Read into locals first: a store into v (a char among them) could be
  // taken to change the header bytes, which every accessor would then
  // load again.
  std::size_t name_len;
  const char* name = kalvo_var_name(kv, &name_len);
  auto type = static_cast<unsigned char>(kalvo_var_type(kv));
  int width = kalvo_var_width(kv);
  int decimals = kalvo_var_decimals(kv);
  bool cut = kalvo_var_cut(kv) != 0;
  v.name = reinterpret_cast<const unsigned char*>(name);
  v.name_len = name_len;
  v.type = type;
  v.width = width;
  v.decimals = decimals;
  v.cut = cut;
  v.kind = ValueKind::kNull;
  v.special = Special::kNone;
  v.has_julian = false;
  if (raw) {
    v.header = kalvo_var_header(kv);
    v.value = kalvo_var_value(kv, &v.value_len);
  }
  switch (v.type) {
    case kTypeCharacter:
      v.kind = ValueKind::kText;
      v.text = reinterpret_cast<const unsigned char*>(kalvo_var_text(kv, &v.text_len));
      break;
    case kTypeNumeric:
      if (!v.cut) set_number(v, kalvo_var_number(kv));
      break;
    case kTypeDate:
      if (!v.cut) set_date(v, kalvo_var_number(kv));
      break;
    case kTypeLogical:
      if (!v.cut) {
        v.kind = ValueKind::kLogical;
        v.logical = kalvo_var_logical(kv) != 0;
      }
      break;
    default:  // no value
      break;
  }
}

bool walk_variables(kalvo_reader* r, Writer& w, WalkState& st) {
  Variable v;
  // Once output has failed nothing more can be written, and an endless
  // input (a device, a pipe) would otherwise keep the run going for ever.
  while (w.out->error == 0) {
    const kalvo_var* kv = nullptr;
    if (int status = kalvo_next(r, &kv); status != KALVO_OK) {
      // The end: the bytes too few for a header, if any; after a failed
      // read there are none.
      st.read_failed = status != KALVO_END;
      std::size_t tail_len = 0;
      const unsigned char* tail = kalvo_tail(r, &tail_len);
      writer_tail(w, tail, tail_len);
      break;
    }
    v.position = ++st.position;
    type_variable(kv, w.raw, v);
    // The first variable of no value is exported, then told.
    if (!has_value(v.type) && note_odd(st, v.type)) {
      writer_variable(w, v);
      st.offset += kHeaderSize;
      return true;
    }
    writer_variable(w, v);
    st.offset += stored_size(kv);
  }
  return false;
}

std::size_t export_variables(kalvo_reader* r, Writer& w) {
  WalkState st;
  while (walk_variables(r, w, st)) {
  }
  return st.position;
}

bool find_odd_variable(kalvo_reader* r, WalkState& st) {
  const kalvo_var* kv = nullptr;
  int status;
  while ((status = kalvo_next(r, &kv)) == KALVO_OK) {
    ++st.position;
    auto letter = static_cast<unsigned char>(kalvo_var_type(kv));
    if (!has_value(letter) && note_odd(st, letter)) return true;
    st.offset += stored_size(kv);
  }
  st.read_failed = status != KALVO_END;
  return false;
}

}  // namespace kalvo
