// What the units of the Python module share: the variable type, the code
// page decoder and the conversion of library statuses into Python
// exceptions. The module sees libkalvo only through its public header.
#ifndef KALVO_PYTHON_BINDING_H_
#define KALVO_PYTHON_BINDING_H_

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <string>

#include "kalvo.h"

namespace kalvo_py {

namespace py = pybind11;

constexpr std::size_t kHeaderSize = 32;  // every header is 32 bytes (kalvo.h)

// One variable, immutable once made. From a file it carries the stored
// header and value bytes (has_bytes); made by hand it has none.
struct Variable {
  py::object name;  // str
  int type = 0;     // the type letter
  int width = 0;
  int decimals = 0;
  py::object value;
  bool cut = false;
  bool has_bytes = false;
  bool as_read = false;  // made by a reader: the value is what the bytes hold
  std::array<unsigned char, kHeaderSize> header{};
  std::string raw;
};

// Decodes stored bytes into str with a table of 256 code points built from
// Python's codec for the encoding (kalvo/__init__.py makes it). A byte whose
// entry is -1 (undefined, or a codec that is not one byte per character)
// sends the whole text through the codec itself.
struct Decoder {
  std::array<std::int32_t, 256> table{};
  bool ascii_same = false;  // bytes below 0x80 decode to themselves
  py::object fallback;      // callable: bytes -> str
  py::object decode(const char* data, std::size_t len) const;
};
Decoder make_decoder(const py::list& table, py::object fallback);

// What a reader copies out of one kalvo_var while the GIL is released.
struct Entry {
  char name[12];
  std::size_t name_len;
  int type, width, decimals, logical, cut;
  double number;
  unsigned char header[kHeaderSize];
  std::size_t raw_offset, raw_len, text_len;  // raw bytes in the reader's arena
};

// The typed value of an entry: str, float, bool, datetime.date or None.
py::object entry_value(const Entry& e, const char* arena, const Decoder& dec);
// The whole variable.
Variable entry_variable(const Entry& e, const char* arena, const Decoder& dec);
// A one-letter str, for type letters.
py::object letter(int type);

// Raises the Python exception type with text (never returns).
[[noreturn]] void fail(PyObject* type, const std::string& text);

// kalvo.Error, the module's own failures.
py::object error_type();
// Raises kalvo.Error for a status of the library (never returns).
[[noreturn]] void raise_status(int status, const char* what);
// Raises the OSError that errno e means, naming filename (e 0: kalvo.Error).
[[noreturn]] void raise_os_error(int e, const py::object& filename, int status);

// kalvo._kalvo.Batch: a durable batch of the library, owned by Python. A
// writer is handed to it with Writer.commit_to (writer.cc).
struct Batch {
  kalvo_batch* b = nullptr;
  ~Batch() { kalvo_batch_abort(b); }
};

void bind_variable(py::module_& m);
void bind_reader(py::module_& m);
void bind_writer(py::module_& m);
void bind_batch(py::module_& m);

}  // namespace kalvo_py

#endif  // KALVO_PYTHON_BINDING_H_
