// The typed fields of a record against its type letter: the value bytes
// they stand for, and whether raw bytes still say the same.
#ifndef KALVO_IMPORT_TYPED_VALUE_H_
#define KALVO_IMPORT_TYPED_VALUE_H_

#include <string>

#include "edit.h"
#include "record.h"

namespace kalvo {

// The value of r as a double for N and D (a number, nan/inf/-inf, a date,
// a julian, or the blank date). Returns "" or the problem. *absent is set
// when r has no value at all (a cut one).
std::string record_double(const Record& r, unsigned char type, double& out, bool& absent);

// Whether the UTF-8 text t is what the code-page bytes s[0, n) stand for.
bool same_text(const Builder& b, std::string_view t, const char* s, std::size_t n,
               std::string& scratch);

// True when the stored variable v reads back as the typed fields of r say,
// name, type letter, width and decimals included.
bool raw_matches(const Builder& b, const Record& r, const kalvo_var* v, std::string& scratch);

// The record's type letter as one byte: what the export writes is the
// stored byte itself. Returns "" or the problem.
std::string type_letter(const Builder& b, const Record& r, unsigned char& type);

// The letters the export writes, one ASCII byte, into type without a look
// at the code page: false for the others, which type_letter reads.
inline bool ascii_type(const Builder& b, const Record& r, unsigned char& type) {
  std::string_view t = r.type;
  if (!b.encoder->ascii_same || t.size() != 1 || t[0] <= 0 || t[0] >= 0x7F) return false;
  type = static_cast<unsigned char>(t[0]);
  return true;
}

}  // namespace kalvo

#endif  // KALVO_IMPORT_TYPED_VALUE_H_
