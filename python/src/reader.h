// kalvo._kalvo.Reader, shared by reader.cc (the reader and its binding) and
// frame.cc (its columns for read_frame).
#ifndef KALVO_PYTHON_READER_H_
#define KALVO_PYTHON_READER_H_

#include <optional>
#include <string>
#include <vector>

#include "binding.h"

namespace kalvo_py {

struct Reader {
  kalvo_reader* r = nullptr;
  py::object source;    // the file object, or None for a path
  py::object filename;  // what errors name
  bool use_readinto = false;
  Decoder dec;
  std::vector<Entry> batch;
  std::size_t pos = 0;
  std::string arena;  // the raw bytes of the batch
  bool done = false, closed = false, at_end = false;
  bool busy = false;  // a thread is inside the library without the GIL
  int status = KALVO_OK, os_error = 0;
  std::optional<py::error_already_set> source_error;
  std::string tail;

  ~Reader() { kalvo_close(r); }
};

// The next entry, or nullptr at the end; raises a read failure once the
// variables before it are handed out.
const Entry* next_entry(Reader& self);

// Every variable left, as the columns of kalvo.read_frame: numpy object
// arrays of names, types and values, int64 widths and decimals and bool
// cuts as bytes.
py::tuple read_columns(Reader& self);

}  // namespace kalvo_py

#endif  // KALVO_PYTHON_READER_H_
