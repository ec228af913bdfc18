// The extension module kalvo._kalvo: the library's version, kalvo.Error, the
// date calendar, and the Variable, Reader and Writer types. kalvo/__init__.py
// builds the public functions on it.
#include <cstring>

#include "binding.h"
#include "reader.h"

namespace kalvo_py {

namespace {

// Made once at import and kept for the life of the process.
PyObject* g_error = nullptr;

}  // namespace

// The error is set first because error_already_set takes over the pending Python error when it is
// constructed. Needs the GIL. read_source catches what this throws just like an exception of the
// source object.
void fail(PyObject* type, const std::string& text) {
  PyErr_SetString(type, text.c_str());
  throw py::error_already_set();
}

// Borrowed, so the caller gets a reference of its own and the one in g_error stays.
py::object error_type() { return py::reinterpret_borrow<py::object>(g_error); }

void raise_status(int status, const char* what) {
  py::object exc = error_type()(std::string(what) + ": " + kalvo_strerror(status));
  // Set on the instance; filename is left to the class attribute, which is None.
  exc.attr("status") = status;
  PyErr_SetObject(g_error, exc.ptr());
  throw py::error_already_set();
}

void raise_os_error(int e, const py::object& filename, int status) {
  // With e at 0 there is no system error to name, so the library's status supplies the text.
  if (e == 0) {
    py::object exc =
        error_type()(py::str("{}: {}").format(filename, kalvo_strerror(status)), filename);
    exc.attr("status") = status;
    exc.attr("filename") = filename;
    PyErr_SetObject(g_error, exc.ptr());
    throw py::error_already_set();
  }
  // OSError(errno, text, filename) becomes FileNotFoundError and the like.
  py::object exc = py::reinterpret_borrow<py::object>(PyExc_OSError)(e, std::strerror(e), filename);
  // The instance's own type, since OSError's constructor picks a subclass by e.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc.ptr())), exc.ptr());
  throw py::error_already_set();
}

}  // namespace kalvo_py

PYBIND11_MODULE(_kalvo, m) {
  using namespace kalvo_py;
  m.doc() = "The compiled part of kalvo: bindings of libkalvo's C API (kalvo.h).";
  m.attr("__version__") = kalvo_version();
  m.attr("version_number") = kalvo_version_number();

  g_error = PyErr_NewExceptionWithDoc(
      "kalvo.Error",
      "A failure of kalvo itself, not of the operating system nor of an argument.\n\n"
      "Attributes: status (the library's status number) and filename (or None).",
      PyExc_Exception, nullptr);
  if (g_error == nullptr) throw py::error_already_set();
  py::object error = error_type();
  // Defaults on the class, so that an instance raised without them still has both attributes.
  error.attr("status") = py::none();
  error.attr("filename") = py::none();
  m.attr("Error") = error;

  m.def(
      "day_number", [](int year, int month, int day) { return kalvo_day_number(year, month, day); },
      py::arg("year"), py::arg("month"), py::arg("day"),
      "The stored day number of a date from 1600-01-01 to 9999-12-31; 0.0 for a date\n"
      "that does not exist or lies outside that range.");
  m.def(
      "date_kind",
      [](double day_number) {
        // Starting at 0 gives the tuple defined values for parts that kalvo_date leaves unset.
        int y = 0, mo = 0, d = 0;
        int kind = kalvo_date(day_number, &y, &mo, &d);
        return py::make_tuple(kind, y, mo, d);
      },
      py::arg("day_number"),
      "(kind, year, month, day) of a stored day number: kind 0 a date, 1 the blank\n"
      "date, 2 before 1600-03-01, 3 after 9999-12-31 (or NaN).");

  bind_variable(m);
  bind_reader(m);
  bind_writer(m);
  bind_batch(m);
  bind_columns(m);
  // Has to follow bind_reader: it looks up the registered Python type of Reader to add the
  // encoding property to it.
  bind_guess(m);
}
