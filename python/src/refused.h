// The words of a put that the library refused (KALVO_ERR_NAME, _VALUE,
// _STATE): the text of the ValueError, naming the argument that the status
// points at.
#ifndef KALVO_PYTHON_REFUSED_H_
#define KALVO_PYTHON_REFUSED_H_

#include <cstddef>
#include <string>

namespace kalvo_py {

std::string refused_name(const std::string& name);
// A put after the tail (tailed), or after a cut value: the tail's (tail) or
// another's.
std::string refused_after(bool tailed, bool tail);
std::string refused_fields(int width, int decimals);
std::string refused_text(const std::string& text);
std::string refused_raw(std::size_t value_len);
std::string refused_tail(std::size_t len);

}  // namespace kalvo_py

#endif  // KALVO_PYTHON_REFUSED_H_
