// The ValueError texts of refused puts (refused.h).
#include "refused.h"

#include "binding.h"

namespace kalvo_py {

std::string refused_name(const std::string& name) {
  // The repr of a bytes object shows a NUL or a byte above 0x7F as an escape, so the encoded name
  // needs no decoding here. It calls into Python, so the GIL must be held.
  return "name: " + py::repr(py::bytes(name)).cast<std::string>() +
         " is not 1 to 10 bytes without a NUL";
}

std::string refused_after(bool tailed, bool tail) {
  // The tail already put is tested first: a second tail gets this text, not the next one.
  if (tailed) return "nothing may follow the tail";
  if (tail) return "tail: no bytes may follow a cut variable";
  return "a cut variable must be the last; nothing may follow it";
}

std::string refused_fields(int width, int decimals) {
  // With both out of range only the width is named: 300 and 400 give "width: 300".
  bool wide = width < 0 || width > 255;
  return std::string(wide ? "width: " : "decimals: ") + std::to_string(wide ? width : decimals) +
         " is not from 0 to 255";
}

std::string refused_text(const std::string& text) {
  // The position counts from 0: a NUL after "ab" is byte 2. It is reported before the length.
  std::size_t nul = text.find('\0');
  if (nul != std::string::npos)
    return "value: the text holds a NUL (byte " + std::to_string(nul) + ")";
  return "value: a text of " + std::to_string(text.size()) + " bytes; at most 65534";
}

std::string refused_raw(std::size_t value_len) {
  return "raw: " + std::to_string(value_len) + " value bytes, more than the header asks for";
}

std::string refused_tail(std::size_t len) {
  return "tail: " + std::to_string(len) + " bytes; at most 31 (fewer than a header)";
}

}  // namespace kalvo_py
