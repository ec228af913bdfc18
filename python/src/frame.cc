// The columns of kalvo.read_frame, straight from the reader's entries into
// numpy object arrays, without a Variable per row. numpy is imported only
// here (pandas brings it), not by the module.
#include <pybind11/numpy.h>

#include <cstdint>
#include <cstring>

#include "reader.h"

namespace kalvo_py {

namespace {

// Owned references, handed to an object array at the end.
struct ObjectColumn {
  std::vector<PyObject*> items;
  ~ObjectColumn() {
    for (PyObject* o : items) Py_DECREF(o);
  }
  void add(py::object o) { items.push_back(o.release().ptr()); }
  py::array take() {
    std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(items.size())};
    py::array out(py::dtype("O"), shape);
    auto** slots = static_cast<PyObject**>(out.mutable_data());
    for (std::size_t i = 0; i < items.size(); ++i) {
      Py_XDECREF(slots[i]);  // numpy fills a new object array with None
      slots[i] = items[i];
    }
    items.clear();
    return out;
  }
};

void add_int64(std::string& column, std::int64_t v) {
  column.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

py::tuple read_columns(Reader& self) {
  ObjectColumn names, types, values;
  std::string widths, decimals, cuts;
  while (const Entry* e = next_entry(self)) {
    names.add(self.dec.decode(e->name, e->name_len));
    types.add(letter(e->type));
    values.add(entry_value(*e, self.arena.data(), self.dec));
    add_int64(widths, e->width);
    add_int64(decimals, e->decimals);
    cuts.push_back(e->cut ? 1 : 0);
  }
  return py::make_tuple(names.take(), types.take(), py::bytes(widths), py::bytes(decimals),
                        values.take(), py::bytes(cuts));
}

}  // namespace kalvo_py
