// kalvo._kalvo.Writer: the library's writer (kalvo_create, or
// kalvo_create_callback into a binary file object) with its puts, commit and
// abort. Names and texts come encoded from kalvo/__init__.py, which also
// checks the arguments first so that its errors can name them. The GIL is
// released around every call that may write bytes; the callback takes it
// again to call the file object's write.
#include <cerrno>
#include <memory>
#include <optional>

#include "binding.h"

namespace kalvo_py {

namespace {

struct Writer {
  kalvo_writer* w = nullptr;
  py::object sink;      // the file object, or None for a path
  py::object filename;  // what errors name
  std::optional<py::error_already_set> sink_error;
  bool busy = false;  // a thread is inside the library without the GIL

  ~Writer() { kalvo_abort(w); }
};

// Hands len bytes to the file object's write, which may take fewer at a time.
int write_sink(Writer* self, const void* data, std::size_t len) {
  py::gil_scoped_acquire gil;
  try {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
      py::object n = self->sink.attr("write")(py::bytes(p, len));
      std::size_t taken = len;
      if (!n.is_none()) {
        long k = PyLong_Check(n.ptr()) ? PyLong_AsLong(n.ptr()) : -1;
        if (k <= 0 || static_cast<std::size_t>(k) > len) {
          PyErr_SetString(PyExc_ValueError,
                          "target: write() did not return the count of bytes it took");
          throw py::error_already_set();
        }
        taken = static_cast<std::size_t>(k);
      }
      p += taken;
      len -= taken;
    }
    return 0;
  } catch (py::error_already_set& e) {
    self->sink_error = std::move(e);
    return -1;
  }
}

extern "C" int write_callback(void* ctx, const void* data, std::size_t len) {
  return write_sink(static_cast<Writer*>(ctx), data, len);
}

[[noreturn]] void raise_write_failure(Writer& self, int status, int e) {
  if (self.sink_error) {
    py::error_already_set err = *self.sink_error;
    err.restore();
    throw py::error_already_set();
  }
  if (status == KALVO_ERR_NOMEM) throw std::bad_alloc();
  if (status == KALVO_ERR_ARGUMENT) raise_status(status, "put");
  raise_os_error(e, self.filename, status);
}

Writer& live(Writer& self) {
  if (self.busy) {
    PyErr_SetString(PyExc_RuntimeError, "the writer is in use by another thread");
    throw py::error_already_set();
  }
  if (self.w == nullptr) {
    PyErr_SetString(PyExc_ValueError, "the writer is closed");
    throw py::error_already_set();
  }
  return self;
}

// Runs one put without the GIL and raises what its failure means.
template <typename Put>
void put(Writer& self, Put&& call) {
  live(self);
  int status;
  self.busy = true;
  {
    py::gil_scoped_release nogil;
    status = call(self.w);
  }
  self.busy = false;
  if (status != KALVO_OK) raise_write_failure(self, status, kalvo_writer_os_error(self.w));
}

Writer* create_path(const std::string& path, py::object filename) {
  auto self = std::make_unique<Writer>();
  self->filename = filename;
  int status, e;
  {
    py::gil_scoped_release nogil;
    errno = 0;
    status = kalvo_create(path.c_str(), &self->w);
    e = errno;
  }
  if (status == KALVO_ERR_NOMEM) throw std::bad_alloc();
  if (status != KALVO_OK) raise_os_error(e, filename, status);
  return self.release();
}

Writer* create_file(py::object sink, py::object filename) {
  auto self = std::make_unique<Writer>();
  self->sink = std::move(sink);
  self->filename = filename;
  int status = kalvo_create_callback(write_callback, self.get(), &self->w);
  if (status == KALVO_ERR_NOMEM) throw std::bad_alloc();
  if (status != KALVO_OK) raise_status(status, "create");
  return self.release();
}

}  // namespace

void bind_writer(py::module_& m) {
  py::class_<Writer>(m, "Writer",
                     "The library's writer; kalvo.write() drives it. Names and texts are "
                     "encoded bytes.")
      .def_static("_to_path", &create_path, py::arg("path"), py::arg("filename"))
      .def_static("_to_file", &create_file, py::arg("target"), py::arg("filename"))
      .def("put_text",
           [](Writer& self, const std::string& name, const std::string& text) {
             put(self, [&](kalvo_writer* w) {
               return kalvo_put_text(w, name.c_str(), text.data(), text.size());
             });
           })
      .def("put_number",
           [](Writer& self, const std::string& name, double value, int width, int decimals) {
             put(self, [&](kalvo_writer* w) {
               return kalvo_put_number(w, name.c_str(), value, width, decimals);
             });
           })
      .def("put_date",
           [](Writer& self, const std::string& name, double day_number) {
             put(self,
                 [&](kalvo_writer* w) { return kalvo_put_date(w, name.c_str(), day_number); });
           })
      .def("put_logical",
           [](Writer& self, const std::string& name, bool value) {
             put(self, [&](kalvo_writer* w) {
               return kalvo_put_logical(w, name.c_str(), value ? 1 : 0);
             });
           })
      .def("put_raw",
           [](Writer& self, const std::string& header, const std::string& value) {
             if (header.size() != kHeaderSize) raise_status(KALVO_ERR_ARGUMENT, "put_raw");
             put(self, [&](kalvo_writer* w) {
               return kalvo_put_raw(w, reinterpret_cast<const unsigned char*>(header.data()),
                                    value.data(), value.size());
             });
           })
      .def("put_tail",
           [](Writer& self, const std::string& bytes) {
             put(self,
                 [&](kalvo_writer* w) { return kalvo_put_tail(w, bytes.data(), bytes.size()); });
           })
      .def("commit",
           [](Writer& self) {
             kalvo_writer* w = live(self).w;
             self.w = nullptr;
             int status, e;
             {
               py::gil_scoped_release nogil;
               errno = 0;
               status = kalvo_commit(w);
               e = errno;
             }
             // kalvo_commit frees the writer: errno is all that says why it failed.
             if (status != KALVO_OK) raise_write_failure(self, status, e);
           })
      .def("abort", [](Writer& self) {
        if (self.busy) return;  // the thread inside ends, and fails, on its own
        kalvo_abort(self.w);
        self.w = nullptr;
      });
}

}  // namespace kalvo_py
