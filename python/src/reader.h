// kalvo._kalvo.Reader, shared by reader.cc (the reader and its binding) and
// frame.cc (its columns for read_frame).
#ifndef KALVO_PYTHON_READER_H_
#define KALVO_PYTHON_READER_H_

#include <memory>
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
  // At the end: kalvo_suspect's reason (0: none) and the variable it names.
  int suspect = 0;
  unsigned long long suspect_index = 0, suspect_offset = 0;
  std::unique_ptr<py::buffer_info> memory;  // the bytes of kalvo_open_memory
  py::object encoding;                      // what Reader.encoding says (null: None)

  ~Reader() { kalvo_close(r); }
};

// The next entry, or nullptr at the end; raises a read failure once the
// variables before it are handed out.
const Entry* next_entry(Reader& self);

// None, or (index, offset) of the variable that made the file suspect
// (kalvo_suspect), once the reader is at its end.
py::object suspect_of(const Reader& r);

// A reader of the file at path (FileNotFoundError and the like when it
// cannot be opened).
std::unique_ptr<Reader> open_path(const std::string& path, py::object filename, Decoder dec);

// The type kalvo._kalvo.Columns, which builds read_frame's columns.
void bind_columns(py::module_& m);

// kalvo._kalvo._guess_rest and Reader.encoding (guess.cc), after bind_reader.
void bind_guess(py::module_& m);

}  // namespace kalvo_py

#endif  // KALVO_PYTHON_READER_H_
