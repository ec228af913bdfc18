// A record turned into the variable that the library writes: through the
// typed puts where they write exactly what the record says, else as a
// header and value bytes for kalvo_put_raw.
#ifndef KALVO_IMPORT_VARIABLE_BUILDER_H_
#define KALVO_IMPORT_VARIABLE_BUILDER_H_

#include <string>
#include <string_view>

#include "code_page_encoder.h"
#include "kalvo.h"
#include "record.h"

namespace kalvo {

enum class Via : unsigned char { kRaw, kText, kNumber, kDate, kLogical };

struct Variable {
  Via via = Via::kRaw;
  std::string name;             // code-page bytes, for the typed puts
  std::string text;             // kText
  double number = 0;            // kNumber, kDate
  int width = 0, decimals = 0;  // kNumber
  bool logical = false;
  unsigned char header[32];  // kRaw
  std::string value;         // kRaw: the value bytes
  std::string scratch;       // room for the checks, kept between records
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

#endif  // KALVO_IMPORT_VARIABLE_BUILDER_H_
