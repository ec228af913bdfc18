// The accessors of a variable that a reader handed out, and what the
// reader learnt of the file on the way.
#include <cmath>

#include "api_internal.h"

using namespace kalvo;

namespace {

// Whether v holds a whole value of the kind: a cut one has too few bytes.
bool has_number(const kalvo_var* v) {
  // kalvo_var_number loads the double with no length check of its own, so this test keeps it
  // within the value's bytes.
  if (v == nullptr || v->cut) return false;
  unsigned char type = header_type(v->header);
  return type == kTypeNumeric || type == kTypeDate;
}

bool has_logical(const kalvo_var* v) {
  return v != nullptr && !v->cut && header_type(v->header) == kTypeLogical;
}

}  // namespace

extern "C" {

// The name ends in a NUL even when it fills its whole field, as set_name then copies it. It lasts
// until the next kalvo_next, which reuses the same kalvo_var.
const char* kalvo_var_name(const kalvo_var* v, std::size_t* len) {
  if (len != nullptr) *len = v == nullptr ? 0 : v->name_len;
  return v == nullptr ? nullptr : v->name;
}

int kalvo_var_type(const kalvo_var* v) { return v == nullptr ? 0 : header_type(v->header); }

int kalvo_var_type_known(const kalvo_var* v) {
  return v != nullptr && has_value(header_type(v->header)) ? 1 : 0;
}

// Worked out from the reader's state, not stored in v, so it holds for the variable last handed
// out.
unsigned long long kalvo_var_offset(const kalvo_var* v) {
  return v == nullptr ? 0 : var_offset(v->reader);
}

// The count starts at ~0 and wraps to 0 on the first variable, so 0 is also a real index.
unsigned long long kalvo_var_index(const kalvo_var* v) { return v == nullptr ? 0 : v->index; }

int kalvo_var_width(const kalvo_var* v) { return v == nullptr ? 0 : shown_width(v->header); }

int kalvo_var_decimals(const kalvo_var* v) { return v == nullptr ? 0 : shown_decimals(v->header); }

// For the value bytes 'A' 'B' 0 'C' the length here is 2, where kalvo_var_value gives 4.
const char* kalvo_var_text(const kalvo_var* v, std::size_t* len) {
  bool text = v != nullptr && header_type(v->header) == kTypeCharacter;
  if (len != nullptr) *len = text ? v->text_len : 0;
  return text ? reinterpret_cast<const char*>(v->value) : nullptr;
}

int kalvo_var_has_number(const kalvo_var* v) { return has_number(v) ? 1 : 0; }

// A stored double may itself be a NaN: kalvo_var_has_number tells that from no number.
double kalvo_var_number(const kalvo_var* v) { return has_number(v) ? load_f64le(v->value) : NAN; }

int kalvo_var_has_logical(const kalvo_var* v) { return has_logical(v) ? 1 : 0; }

int kalvo_var_logical(const kalvo_var* v) { return has_logical(v) && v->value[0] != 0 ? 1 : 0; }

int kalvo_var_cut(const kalvo_var* v) { return v != nullptr && v->cut ? 1 : 0; }

const unsigned char* kalvo_var_header(const kalvo_var* v) {
  return v == nullptr ? nullptr : v->header;
}

const unsigned char* kalvo_var_value(const kalvo_var* v, std::size_t* len) {
  if (len != nullptr) *len = v == nullptr ? 0 : v->value_len;
  return v == nullptr ? nullptr : v->value;
}

// Covers only the variables read so far. Index 0 can be the first variable, so the return value
// decides.
int kalvo_suspect(const kalvo_reader* r, unsigned long long* index, unsigned long long* offset) {
  bool suspect = r != nullptr && r->suspect != 0;
  if (index != nullptr) *index = suspect ? r->suspect_index : 0;
  if (offset != nullptr) *offset = suspect ? r->suspect_offset : 0;
  return suspect ? r->suspect : 0;
}

}  // extern "C"
