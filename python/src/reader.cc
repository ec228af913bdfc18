// kalvo.Reader: the variables of a file or a binary file object, one after
// another, in constant memory. Without the GIL the reader copies a batch of
// variables out of the library (kalvo_next); with it, it turns them into
// Python objects. A file object is read through kalvo_open_callback, whose
// callback takes the GIL to call the object's readinto or read.
#include "reader.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace kalvo_py {

namespace {

// refill stops at whichever limit is reached first. The byte limit is tested before a variable is
// added, so the arena can pass 262144 bytes by one variable's value: at 262143 one more is still
// taken.
constexpr std::size_t kBatchVariables = 1024;
constexpr std::size_t kBatchBytes = 256 * 1024;

// The file object's next bytes into buf; runs with the GIL released around it.
long read_source(Reader* self, void* buf, std::size_t size) {
  // refill runs kalvo_next without the GIL. Acquiring also works when the thread holds it already,
  // as it does while open_file opens the source.
  py::gil_scoped_acquire gil;
  try {
    if (self->use_readinto) {
      py::object view = py::reinterpret_steal<py::object>(PyMemoryView_FromMemory(
          static_cast<char*>(buf), static_cast<Py_ssize_t>(size), PyBUF_WRITE));
      if (!view) throw py::error_already_set();
      py::object got = self->source.attr("readinto")(view);
      // Ends the view's access to buf: a source that kept the view gets a ValueError from using it
      // later.
      view.attr("release")();
      if (!PyLong_Check(got.ptr()))
        fail(PyExc_TypeError, "source: readinto() returned " +
                                  std::string(Py_TYPE(got.ptr())->tp_name) + ", not an int");
      long n = PyLong_AsLong(got.ptr());
      if (n < 0 || static_cast<std::size_t>(n) > size)
        fail(PyExc_ValueError, "source: readinto() returned " + std::to_string(n) +
                                   " for a buffer of " + std::to_string(size) + " bytes");
      return n;
    }
    py::object got = self->source.attr("read")(size);
    char* data = nullptr;
    Py_ssize_t n = 0;
    if (PyBytes_Check(got.ptr())) {
      PyBytes_AsStringAndSize(got.ptr(), &data, &n);
    } else if (PyByteArray_Check(got.ptr())) {
      data = PyByteArray_AS_STRING(got.ptr());
      n = PyByteArray_GET_SIZE(got.ptr());
    } else {
      fail(PyExc_TypeError, "source: read() returned " + std::string(Py_TYPE(got.ptr())->tp_name) +
                                ", not bytes (open the file in binary mode)");
    }
    // Checked before the copy, as a source may return more than it was asked for and buf holds
    // only size bytes.
    if (static_cast<std::size_t>(n) > size)
      fail(PyExc_ValueError,
           "source: read(" + std::to_string(size) + ") returned " + std::to_string(n) + " bytes");
    std::memcpy(buf, data, static_cast<std::size_t>(n));
    return static_cast<long>(n);
  } catch (py::error_already_set& e) {
    // A C++ exception must not pass through the library's C frames. It is kept here and -1 reports
    // the failure; raise_failure raises it again once the batch is used up.
    self->source_error = std::move(e);
    return -1;
  }
}

extern "C" long read_callback(void* ctx, void* buf, std::size_t size) {
  return read_source(static_cast<Reader*>(ctx), buf, size);
}

// e is the errno saved right after opening, or 0 for a file object or a buffer; KALVO_ERR_OPEN
// with 0 becomes a kalvo.Error.
void check_open(int status, int e, const py::object& filename) {
  if (status == KALVO_OK) return;
  if (status == KALVO_ERR_NOMEM) throw std::bad_alloc();
  if (status == KALVO_ERR_OPEN) raise_os_error(e, filename, status);
  raise_status(status, "open");
}

}  // namespace
std::unique_ptr<Reader> open_path(const std::string& path, py::object filename, Decoder dec) {
  auto self = std::make_unique<Reader>();
  self->filename = std::move(filename);
  self->dec = std::move(dec);
  int status, e;
  {
    py::gil_scoped_release nogil;
    // Cleared so that a value left by an earlier call is not reported as this one's. It is saved
    // below before the GIL is taken back, which may change errno.
    errno = 0;
    status = kalvo_open(path.c_str(), &self->r);
    e = errno;
  }
  check_open(status, e, self->filename);
  return self;
}

namespace {
Reader* open_file(py::object source, py::object filename, const py::list& table,
                  py::object fallback) {
  auto self = std::make_unique<Reader>();
  self->source = std::move(source);
  self->filename = filename;
  self->use_readinto = py::hasattr(self->source, "readinto");
  self->dec = make_decoder(table, std::move(fallback));
  // The callback gets this pointer as its ctx, so the Reader must stay at its address; release()
  // hands the same object to Python.
  int status = kalvo_open_callback(read_callback, self.get(), &self->r);
  check_open(status, 0, filename);
  return self.release();
}

// The bytes of a buffer (bytes, bytearray, memoryview), read where they
// are: the reader holds the buffer, so that a bytearray cannot be resized
// under it.
Reader* open_buffer(const py::buffer& data, py::object filename, const py::list& table,
                    py::object fallback) {
  auto self = std::make_unique<Reader>();
  self->filename = filename;
  self->dec = make_decoder(table, std::move(fallback));
  self->memory = std::make_unique<py::buffer_info>(data.request());
  const py::buffer_info& b = *self->memory;
  // ndim is tested first because strides[0] exists only with a dimension. A memoryview of bytes
  // sliced with [::2] has a stride of 2 and is refused, as the library is given just a pointer and
  // a length.
  if (b.ndim != 1 || b.itemsize != 1 || b.strides[0] != 1)
    fail(PyExc_ValueError, "source: expected a contiguous buffer of bytes");
  int status = kalvo_open_memory(b.ptr, static_cast<std::size_t>(b.size), &self->r);
  check_open(status, 0, filename);
  return self.release();
}

// The next batch, copied out of the library without the GIL.
void refill(Reader& self) {
  // Clears the flag on exceptions too. busy is declared before nogil and so destroyed after it:
  // the flag is set and cleared with the GIL held, which lets check_idle read a plain bool.
  struct Busy {
    bool& flag;
    ~Busy() { flag = false; }
  } busy{self.busy = true};
  self.batch.clear();
  self.arena.clear();
  self.pos = 0;
  py::gil_scoped_release nogil;
  while (!self.done && self.batch.size() < kBatchVariables && self.arena.size() < kBatchBytes) {
    const kalvo_var* v = nullptr;
    int s = kalvo_next(self.r, &v);
    if (s == KALVO_END) {
      std::size_t n = 0;
      const unsigned char* t = kalvo_tail(self.r, &n);
      self.tail.assign(reinterpret_cast<const char*>(t), n);
      self.suspect = kalvo_suspect(self.r, &self.suspect_index, &self.suspect_offset);
      // Only a regular end sets at_end; a failure sets done alone, so tail and suspect stay None.
      self.done = self.at_end = true;
    } else if (s != KALVO_OK) {
      // Recorded, not raised: the GIL is released here, and the variables read before the failure
      // are still to be handed out.
      self.status = s;
      self.os_error = kalvo_os_error(self.r);
      self.done = true;
    } else {
      Entry e;
      std::size_t len = 0;
      const char* name = kalvo_var_name(v, &len);
      std::memcpy(e.name, name, len);
      e.name_len = len;
      e.type = kalvo_var_type(v);
      e.width = kalvo_var_width(v);
      e.decimals = kalvo_var_decimals(v);
      e.number = kalvo_var_number(v);
      e.logical = kalvo_var_logical(v);
      e.cut = kalvo_var_cut(v);
      std::memcpy(e.header, kalvo_var_header(v), kHeaderSize);
      const unsigned char* raw = kalvo_var_value(v, &e.raw_len);
      // An offset, not a pointer, because later appends may move the arena's storage.
      e.raw_offset = self.arena.size();
      self.arena.append(reinterpret_cast<const char*>(raw), e.raw_len);
      e.text_len = 0;
      if (e.type == 'C') kalvo_var_text(v, &e.text_len);
      self.batch.push_back(e);
    }
  }
}

[[noreturn]] void raise_failure(Reader& self) {
  // The source's own exception goes first, as it tells the caller more than a status of the
  // library.
  if (self.source_error) {
    py::error_already_set e = *self.source_error;
    e.restore();
    throw py::error_already_set();
  }
  if (self.status == KALVO_ERR_NOMEM) throw std::bad_alloc();
  raise_os_error(self.os_error, self.filename, self.status);
}

}  // namespace

// Another thread may take the GIL while one reads without it: it must keep
// off the handle and the batch until then.
static void check_idle(const Reader& self) {
  // Also met by a source whose read method uses this same reader during a refill.
  if (self.busy) fail(PyExc_RuntimeError, "the reader is in use by another thread");
}

py::object suspect_of(const Reader& r) {
  if (!r.at_end || r.suspect == 0) return py::none();
  return py::make_tuple(r.suspect_index, r.suspect_offset);
}

const Entry* next_entry(Reader& self) {
  check_idle(self);
  if (self.closed) fail(PyExc_ValueError, "the reader is closed");
  // A loop, since a refill may bring no variables: for a file without any, pos and size are both 0
  // again and done decides between the end and the error.
  while (self.pos == self.batch.size()) {
    if (self.done) {
      if (self.status != KALVO_OK) raise_failure(self);
      return nullptr;
    }
    refill(self);
  }
  // The entry and its arena bytes hold until a later call refills the batch, so callers finish
  // with it before asking for the next.
  return &self.batch[self.pos++];
}

namespace {

void close(Reader& self) {
  check_idle(self);
  kalvo_close(self.r);
  self.r = nullptr;
  // next_entry tests this before the batch, so variables already copied are not handed out after
  // closing.
  self.closed = true;
}

}  // namespace
void bind_reader(py::module_& m) {
  py::class_<Reader>(m, "Reader",
                     R"(The variables of one memory file, as they are asked for (kalvo.open()).
An iterator of kalvo.Variable and a context manager (the with block's end or
close() closes the file), in constant memory. tail: see the property.)")
      .def_static(
          "_from_path",
          [](const std::string& path, py::object filename, const py::list& table,
             py::object fallback) {
            return open_path(path, std::move(filename), make_decoder(table, std::move(fallback)))
                .release();
          },
          py::arg("path"), py::arg("filename"), py::arg("table"), py::arg("fallback"))
      .def_static("_from_buffer", &open_buffer, py::arg("data"), py::arg("filename"),
                  py::arg("table"), py::arg("fallback"))
      .def_static("_from_file", &open_file, py::arg("source"), py::arg("filename"),
                  py::arg("table"), py::arg("fallback"))
      .def("__iter__", [](py::object self) { return self; })
      .def(
          "__next__",
          [](Reader& self) -> py::object {
            const Entry* e = next_entry(self);
            if (e == nullptr) throw py::stop_iteration();
            return py::cast(entry_variable(*e, self.arena.data(), self.dec));
          },
          "The next variable; StopIteration at the end, OSError on a read failure.")
      .def("__enter__", [](py::object self) { return self; })
      .def(
          "__exit__", [](Reader& self, py::args) { close(self); }, "Closes the reader.")
      .def("close", &close, "Closes the file (not a file object given as the source).")
      .def_property_readonly("closed", [](const Reader& self) { return self.closed; })
      .def_property_readonly(
          "tail",
          [](const Reader& self) -> py::object {
            // refill reads ahead, so at_end can be set while variables wait. With 3 small
            // variables in the file the first call copies all 3 and meets the end; tail stays None
            // until pos is 3, and is there before StopIteration.
            if (!self.at_end || self.pos < self.batch.size()) return py::none();
            return py::bytes(self.tail);
          },
          "The trailing bytes after the last variable once the end is reached, else None.")
      .def_property_readonly(
          "suspect",
          [](const Reader& self) -> py::object {
            if (self.pos < self.batch.size()) return py::none();
            return suspect_of(self);
          },
          "At the end: (index, offset) of the first variable whose type letter is not C, N, D "
          "or L (what follows it may be no variables), else None.")
      .def("_read_all", [](Reader& self, py::list out) {
        // Appends as it goes, so on a failure out keeps the variables read before it.
        while (const Entry* e = next_entry(self))
          out.append(py::cast(entry_variable(*e, self.arena.data(), self.dec)));
      });
}

}  // namespace kalvo_py
