// kalvo._kalvo.Columns: read_frame's columns, built straight from the
// readers' entries into numpy arrays, without a Variable per row, over one
// file or many in one pass. The variables that the selection leaves out are
// not decoded. numpy is imported only here (pandas brings it), not by the
// module.
#include <pybind11/numpy.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "reader.h"

namespace kalvo_py {

namespace {

// Owned references, handed to an object array at the end.
struct ObjectColumn {
  std::vector<PyObject*> items;
  ObjectColumn() = default;
  ObjectColumn(const ObjectColumn&) = delete;
  ObjectColumn& operator=(const ObjectColumn&) = delete;
  ~ObjectColumn() { clear(); }
  void clear() {
    for (PyObject* o : items) Py_DECREF(o);
    items.clear();
  }
  void add(py::object o) { items.push_back(o.release().ptr()); }
  void add_borrowed(const py::object& o) {
    Py_INCREF(o.ptr());
    items.push_back(o.ptr());
  }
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

// A column of fixed-size numbers, handed to numpy as one copy.
template <typename T>
struct NumberColumn {
  std::vector<T> items;
  py::array take() {
    py::array_t<T> out(static_cast<py::ssize_t>(items.size()));
    if (!items.empty()) std::memcpy(out.mutable_data(), items.data(), items.size() * sizeof(T));
    items.clear();
    return out;
  }
};

struct Columns {
  Decoder dec;
  py::object select;  // callable: name (str) -> bool, or None for every variable
  bool with_files = false, with_bytes = false;
  std::unordered_map<std::string, bool> chosen;  // select's answer by stored name
  ObjectColumn files, names, types, values, headers, raws;
  NumberColumn<std::int64_t> widths, decimals;
  NumberColumn<std::uint8_t> cuts;  // numpy bool: one byte, 0 or 1

  bool selected(const Entry& e, py::object& name) {
    if (select.is_none()) return true;
    std::string key(e.name, e.name_len);
    auto found = chosen.find(key);
    if (found != chosen.end()) return found->second;
    name = dec.decode(e.name, e.name_len);
    bool yes = select(name).cast<bool>();
    chosen.emplace(std::move(key), yes);
    return yes;
  }

  // Up to limit rows (any count when negative) from r, each with file in
  // the file column. Returns the rows taken and, once r is at its end, its
  // tail and what suspect_of gives (else None, None).
  py::tuple add(Reader& r, const py::object& file, long long limit) {
    long long taken = 0;
    while (limit < 0 || taken < limit) {
      const Entry* e = next_entry(r);
      if (e == nullptr) return py::make_tuple(taken, py::bytes(r.tail), suspect_of(r));
      py::object name;
      if (!selected(*e, name)) continue;
      if (!name) name = dec.decode(e->name, e->name_len);
      if (with_files) files.add_borrowed(file);
      names.add(std::move(name));
      types.add(letter(e->type));
      values.add(entry_value(*e, r.arena.data(), dec));
      widths.items.push_back(e->width);
      decimals.items.push_back(e->decimals);
      cuts.items.push_back(e->cut != 0);
      if (with_bytes) {
        headers.add(py::bytes(reinterpret_cast<const char*>(e->header), kHeaderSize));
        raws.add(py::bytes(r.arena.data() + e->raw_offset, e->raw_len));
      }
      ++taken;
    }
    // The end may be known already, so that a chunk that ends with the file
    // carries its tail.
    if (r.pos == r.batch.size() && r.at_end)
      return py::make_tuple(taken, py::bytes(r.tail), suspect_of(r));
    return py::make_tuple(taken, py::none(), py::none());
  }

  // The columns so far, by name in read_frame's order; the builder starts
  // again empty.
  py::dict take() {
    py::dict out;
    if (with_files) out["file"] = files.take();
    out["name"] = names.take();
    out["type"] = types.take();
    out["width"] = widths.take();
    out["decimals"] = decimals.take();
    out["value"] = values.take();
    out["cut"] = cuts.take().attr("view")("bool");
    if (with_bytes) {
      out["header"] = headers.take();
      out["raw"] = raws.take();
    }
    return out;
  }
};

}  // namespace

void bind_columns(py::module_& m) {
  py::class_<Columns>(m, "Columns", "read_frame's columns, as the readers give them.")
      .def(py::init([](const py::list& table, py::object fallback, py::object select,
                       bool with_files, bool with_bytes) {
             auto c = std::make_unique<Columns>();
             c->dec = make_decoder(table, std::move(fallback));
             c->select = std::move(select);
             c->with_files = with_files;
             c->with_bytes = with_bytes;
             return c.release();
           }),
           py::arg("table"), py::arg("fallback"), py::arg("select"), py::arg("with_files"),
           py::arg("with_bytes"))
      .def("add_reader", &Columns::add, py::arg("reader"), py::arg("file"), py::arg("limit"))
      .def(
          "add_path",
          [](Columns& c, const std::string& path, py::object filename, py::object file,
             long long limit) {
            std::unique_ptr<Reader> r = open_path(path, std::move(filename), c.dec);
            return c.add(*r, file, limit);
          },
          py::arg("path"), py::arg("filename"), py::arg("file"), py::arg("limit"),
          "Opens the file at path (bytes) and adds its rows, as add_reader.")
      .def(
          "set_codec",
          [](Columns& c, const py::list& table, py::object fallback) {
            c.dec = make_decoder(table, std::move(fallback));
            c.chosen.clear();  // select's answers were for the names decoded before
          },
          py::arg("table"), py::arg("fallback"), "Decodes the rows added next with this page.")
      .def("take", &Columns::take);
}

}  // namespace kalvo_py
