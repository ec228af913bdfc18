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
  int year, month, day;
  switch (kalvo_date(d, &year, &month, &day)) {
    case KALVO_DATE_DAY:
      v.kind = ValueKind::kDate;
      v.date = {static_cast<unsigned>(year), static_cast<unsigned>(month),
                static_cast<unsigned>(day)};
      return;
    case KALVO_DATE_BLANK:
      return;
    default:  // before the calendar's range, or past it
      v.special = special_of(d);
      if (v.special == Special::kNone) {
        v.has_julian = true;
        v.julian = d;
      }
      return;
  }
}

// Notes kv, the variable that r gave last, as the one that made r suspect.
[[gnu::noinline]] void note_first_odd(kalvo_reader* r, const kalvo_var* kv, WalkState& st) {
  unsigned long long index = 0, offset = 0;
  kalvo_suspect(r, &index, &offset);
  st.odd_met = true;
  st.odd_position = static_cast<std::size_t>(index) + 1;
  st.odd_offset = offset;
  st.odd_letter = static_cast<unsigned char>(kalvo_var_type(kv));
}

// Whether kv is the first variable that makes r suspect: then st notes it.
inline bool note_odd(kalvo_reader* r, const kalvo_var* kv, WalkState& st) {
  if (st.odd_met || kalvo_suspect(r, nullptr, nullptr) == 0) return false;
  note_first_odd(r, kv, st);
  return true;
}

}  // namespace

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
    case 'C':
      v.kind = ValueKind::kText;
      v.text = reinterpret_cast<const unsigned char*>(kalvo_var_text(kv, &v.text_len));
      break;
    case 'N':
      if (!v.cut) set_number(v, kalvo_var_number(kv));
      break;
    case 'D':
      if (!v.cut) set_date(v, kalvo_var_number(kv));
      break;
    case 'L':
      if (!v.cut) {
        v.kind = ValueKind::kLogical;
        v.logical = kalvo_var_logical(kv) != 0;
      }
      break;
    default:  // no value
      break;
  }
}

// Flattened: the library's kalvo_next and accessors (linked with
// link-time optimisation in a Release build) are inlined into the loop
// whatever their size, which saves a call and its spills per variable.
[[gnu::flatten]] bool walk_variables(kalvo_reader* r, Writer& w, WalkState& st) {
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
    writer_variable(w, v);
    // The first variable that makes the file suspect is exported, then told.
    if (note_odd(r, kv, st)) return true;
  }
  return false;
}

std::size_t export_variables(kalvo_reader* r, Writer& w) {
  WalkState st;
  while (walk_variables(r, w, st)) {
  }
  return st.position;
}

bool read_ahead(kalvo_reader* r, WalkState& st, bool stop_at_odd, kalvo_guess* guess) {
  const kalvo_var* kv = nullptr;
  int status;
  bool odd = false;
  while ((status = kalvo_next(r, &kv)) == KALVO_OK) {
    ++st.position;
    if (guess != nullptr) {
      std::size_t len = 0;
      const char* name = kalvo_var_name(kv, &len);
      kalvo_guess_add(guess, name, len);
      if (const char* text = kalvo_var_text(kv, &len); text != nullptr)
        kalvo_guess_add(guess, text, len);
    }
    if (!odd && note_odd(r, kv, st)) {
      odd = true;
      if (stop_at_odd) return true;
    }
  }
  st.read_failed = status != KALVO_END;
  return odd;
}

}  // namespace kalvo
