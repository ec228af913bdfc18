// kalvo._kalvo.Writer: the library's writer (kalvo_create, or
// kalvo_create_callback into a binary file object) with its puts, commit and
// abort. Names and texts come encoded from kalvo/__init__.py. A put that the
// library refuses raises ValueError in the words of the argument its status
// points at (KALVO_ERR_NAME, _VALUE, _STATE). The GIL is released around
// every call that may write bytes; the callback takes it again to call the
// file object's write.
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>

#include "binding.h"
#include "refused.h"

namespace kalvo_py {

namespace {

struct Writer {
  kalvo_writer* w = nullptr;
  py::object sink;      // the file object, or None for a path
  py::object filename;  // what errors name
  std::optional<py::error_already_set> sink_error;
  bool busy = false;    // a thread is inside the library without the GIL
  bool tailed = false;  // the tail was put: a later put is refused for it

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
        if (k <= 0 || static_cast<std::size_t>(k) > len)
          fail(PyExc_ValueError, "target: write() did not return the count of bytes it took");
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

// What the words of a put's failure name: its name (none for a
// raw put or the tail) and whether it was the tail.
struct PutKind {
  const std::string* name = nullptr;
  bool tail = false;
};

[[noreturn]] void raise_write_failure(Writer& self, int status, int e, PutKind put = {}) {
  if (self.sink_error) {
    py::error_already_set err = *self.sink_error;
    err.restore();
    throw py::error_already_set();
  }
  switch (status) {
    case KALVO_ERR_NOMEM:
      throw std::bad_alloc();
    case KALVO_ERR_WRITE:
      raise_os_error(e, self.filename, status);
    case KALVO_ERR_NAME:
      if (put.name == nullptr) break;
      fail(PyExc_ValueError, refused_name(*put.name));
    case KALVO_ERR_STATE:
      fail(PyExc_ValueError, refused_after(self.tailed, put.tail));
    default:
      break;
  }
  // KALVO_ERR_ARGUMENT, which the module's own calls never cause, or a
  // failure that a later library added.
  raise_status(status, "put");
}

Writer& live(Writer& self) {
  if (self.busy) fail(PyExc_RuntimeError, "the writer is in use by another thread");
  if (self.w == nullptr) fail(PyExc_ValueError, "the writer is closed");
  return self;
}

// Runs one put, call(w, name), without the GIL and raises what its failure
// means; a refused value in the words that value_error gives (a put without
// one is never refused for its value). The library takes a name up to its
// NUL, so a name that holds one is handed over empty: refused as the library
// refuses any other bad name, after what it says of the writer's state.
template <typename Put>
void put(Writer& self, PutKind kind, Put&& call,
         const std::function<std::string()>& value_error = {}) {
  live(self);
  const char* name = nullptr;
  if (kind.name != nullptr)
    name = kind.name->find('\0') == std::string::npos ? kind.name->c_str() : "";
  int status;
  self.busy = true;
  {
    py::gil_scoped_release nogil;
    status = call(self.w, name);
  }
  self.busy = false;
  if (status == KALVO_OK) return;
  if (status == KALVO_ERR_VALUE && value_error) fail(PyExc_ValueError, value_error());
  raise_write_failure(self, status, kalvo_writer_os_error(self.w), kind);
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
             put(
                 self, {&name},
                 [&](kalvo_writer* w, const char* n) {
                   return kalvo_put_text(w, n, text.data(), text.size());
                 },
                 [&] { return refused_text(text); });
           })
      .def("put_number",
           [](Writer& self, const std::string& name, double value, int width, int decimals) {
             put(
                 self, {&name},
                 [&](kalvo_writer* w, const char* n) {
                   return kalvo_put_number(w, n, value, width, decimals);
                 },
                 [&] { return refused_fields(width, decimals); });
           })
      .def("put_date",
           [](Writer& self, const std::string& name, double day_number) {
             put(self, {&name},
                 [&](kalvo_writer* w, const char* n) { return kalvo_put_date(w, n, day_number); });
           })
      .def("put_logical",
           [](Writer& self, const std::string& name, bool value) {
             put(self, {&name}, [&](kalvo_writer* w, const char* n) {
               return kalvo_put_logical(w, n, value ? 1 : 0);
             });
           })
      .def("put_raw",
           [](Writer& self, const std::string& header, const std::string& value) {
             if (header.size() != kHeaderSize)
               fail(PyExc_ValueError,
                    "header: " + std::to_string(header.size()) + " bytes, not 32");
             put(
                 self, {},
                 [&](kalvo_writer* w, const char*) {
                   return kalvo_put_raw(w, reinterpret_cast<const unsigned char*>(header.data()),
                                        value.data(), value.size());
                 },
                 [&] { return refused_raw(value.size()); });
           })
      .def("put_tail",
           [](Writer& self, const std::string& bytes) {
             put(
                 self, {nullptr, true},
                 [&](kalvo_writer* w, const char*) {
                   return kalvo_put_tail(w, bytes.data(), bytes.size());
                 },
                 [&] { return refused_tail(bytes.size()); });
             self.tailed = true;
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
      .def("commit_to",
           [](Writer& self, Batch& batch) {
             if (batch.b == nullptr)
               fail(PyExc_ValueError, "the batch is committed or aborted already");
             kalvo_writer* w = live(self).w;
             self.w = nullptr;
             int status, e;
             {
               py::gil_scoped_release nogil;
               errno = 0;
               status = kalvo_batch_commit_writer(batch.b, w);
               e = errno;
             }
             // The writer is freed either way; its file alone is dropped.
             if (status != KALVO_OK) raise_write_failure(self, status, e);
           })
      .def("abort", [](Writer& self) {
        if (self.busy) return;  // the thread inside ends, and fails, on its own
        kalvo_abort(self.w);
        self.w = nullptr;
      });
}

}  // namespace kalvo_py
