// kalvo.Variable and the conversion of what the library reads into Python
// values: texts through the code page's table, numbers as float, logical
// values as bool, dates as datetime.date.
#include <cmath>
#include <cstring>

#include "binding.h"

// After binding.h: datetime.h needs Python.h before it.
#include <datetime.h>

namespace kalvo_py {

namespace {

// Takes over the new reference that a C API call returned. Null must mean that the call set a
// Python exception, because error_already_set picks up the pending one.
py::object steal(PyObject* o) {
  if (o == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(o);
}

py::object date_value(double day_number) {
  int y = 0, m = 0, d = 0;
  switch (kalvo_date(day_number, &y, &m, &d)) {
    case KALVO_DATE_DAY:
      // PyDate_FromDate goes through PyDateTimeAPI, which bind_variable has to fill before any
      // date is converted.
      return steal(PyDate_FromDate(y, m, d));
    case KALVO_DATE_BLANK:
      return py::none();
    default:  // before or after the calendar: the stored day number
      return steal(PyFloat_FromDouble(day_number));
  }
}

// Values are equal when Python says so, and two NaNs count as the same.
bool same_value(const py::object& a, const py::object& b) {
  // Python says NaN != NaN, which alone would make a variable holding one unequal even to itself.
  if (PyFloat_Check(a.ptr()) && PyFloat_Check(b.ptr()) && std::isnan(PyFloat_AS_DOUBLE(a.ptr())) &&
      std::isnan(PyFloat_AS_DOUBLE(b.ptr())))
    return true;
  // The types must match exactly, since Python takes 1.0 == True as true: a float 1.0 and a bool
  // True are different values here.
  return Py_TYPE(a.ptr()) == Py_TYPE(b.ptr()) && a.equal(b);
}

py::object bytes_or_none(const Variable& v, bool header) {
  // None means that no bytes were stored, while a stored value of no bytes comes back as b"".
  if (!v.has_bytes) return py::none();
  if (header) return py::bytes(reinterpret_cast<const char*>(v.header.data()), kHeaderSize);
  return py::bytes(v.raw);
}

}  // namespace

// Builds the byte-to-code-point table that decode uses. A negative entry marks a byte that the
// table can't convert and leaves to fallback.
Decoder make_decoder(const py::list& table, py::object fallback) {
  if (table.size() != 256) throw py::value_error("the decoding table has not 256 entries");
  Decoder d;
  d.ascii_same = true;
  for (std::size_t i = 0; i < 256; ++i) {
    d.table[i] = table[i].cast<std::int32_t>();
    // One remapped byte below 0x80 is enough to turn off decode's ASCII shortcut, which doesn't
    // look at the table.
    if (i < 0x80 && d.table[i] != static_cast<std::int32_t>(i)) d.ascii_same = false;
  }
  d.fallback = std::move(fallback);
  return d;
}

// Two passes: the first finds the largest code point and any byte without an entry, the second
// fills a string of exactly len characters, one per byte.
py::object Decoder::decode(const char* data, std::size_t len) const {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  std::int32_t max = 0;
  bool plain = true;
  for (std::size_t i = 0; i < len; ++i) {
    std::int32_t c = table[p[i]];
    // One such byte hands the whole text to fallback, from its first byte, so the result never
    // mixes the two ways of decoding.
    if (c < 0) return fallback(py::bytes(data, len));
    if (c > max) max = c;
    if (p[i] >= 0x80) plain = false;
  }
  // An empty text comes here too when ascii_same is set, as the loop leaves plain true.
  if (plain && ascii_same) return steal(PyUnicode_DecodeASCII(data, len, nullptr));
  // The largest code point decides how wide each stored character is, so it must be the true
  // maximum: bytes mapped to 0x41 and 0x20AC give max 0x20AC and two bytes per character, while a
  // maximum of 0xE9 needs one.
  PyObject* s = PyUnicode_New(static_cast<Py_ssize_t>(len), static_cast<Py_UCS4>(max));
  if (s == nullptr) throw py::error_already_set();
  int kind = PyUnicode_KIND(s);
  void* out = PyUnicode_DATA(s);
  for (std::size_t i = 0; i < len; ++i)
    PyUnicode_WRITE(kind, out, static_cast<Py_ssize_t>(i), static_cast<Py_UCS4>(table[p[i]]));
  return steal(s);
}

// A NUL type byte is the empty string, as the export gives it.
py::object letter(int type) {
  // One string per letter, made on first use and kept for the life of the process. The GIL guards
  // the table.
  static PyObject* letters[128] = {};
  // Dropping the high bit keeps the index below 128: 0xC3 becomes 0x43, 'C', and 0x80 becomes the
  // empty string.
  type &= 0x7F;
  if (type == 0) return py::str("");
  if (letters[type] == nullptr) letters[type] = PyUnicode_FromOrdinal(type);
  // A failed creation leaves the slot null, so a later call tries again.
  if (letters[type] == nullptr) throw py::error_already_set();
  // The table keeps its own reference; the caller gets another.
  return py::reinterpret_borrow<py::object>(letters[type]);
}

py::object entry_value(const Entry& e, const char* arena, const Decoder& dec) {
  // A cut text keeps the bytes that are there, as the export gives them.
  if (e.type == 'C') return dec.decode(arena + e.raw_offset, e.text_len);
  // A cut number, date or logical has no usable value. The test must stay after the one for 'C',
  // which keeps partial text.
  if (e.cut) return py::none();
  switch (e.type) {
    case 'N':
      return steal(PyFloat_FromDouble(e.number));
    case 'D':
      return date_value(e.number);
    case 'L':
      return py::bool_(e.logical != 0);
    default:
      return py::none();
  }
}

// Copies or converts everything it takes from the entry and the arena, so the variable stays valid
// when the batch is replaced.
Variable entry_variable(const Entry& e, const char* arena, const Decoder& dec) {
  Variable v;
  v.name = dec.decode(e.name, e.name_len);
  v.type = e.type;
  v.width = e.width;
  v.decimals = e.decimals;
  v.value = entry_value(e, arena, dec);
  v.cut = e.cut != 0;
  // has_bytes makes header and raw visible to Python. The constructor may set it too, but as_read
  // is set only here.
  v.has_bytes = v.as_read = true;
  std::memcpy(v.header.data(), e.header, kHeaderSize);
  v.raw.assign(arena + e.raw_offset, e.raw_len);
  return v;
}

void bind_variable(py::module_& m) {
  PyDateTime_IMPORT;
  // A failed import leaves the pointer null and an exception pending, which is raised here rather
  // than at the first date.
  if (PyDateTimeAPI == nullptr) throw py::error_already_set();
  py::class_<Variable>(m, "Variable", R"(One variable of a memory file; immutable.

Variable(name, value, *, type=None, width=None, decimals=None, header=None, raw=None)

Made by hand, the type follows from the value: str is C, float or int is N,
bool is L, datetime.date is D (None with type="D" is the blank date). width
and decimals default to what the writer stores: for C the text's length
(as the listing shows it), for N 10 and 2 (0 for an int), for D and L 1 and
0. A variable read from a file carries its stored header and raw value
bytes; kalvo.write puts those back unchanged unless the value was changed
(see Variable.replace).

Attributes: name (str), type (one letter), width, decimals (int, as the
listing shows them), value (str for C; float for N; bool for L; for D a
datetime.date, None for the blank date, or the day number as a float
outside the calendar; None for other types and cut values, but a cut C
value is the text that is there), cut (bool: the file ends inside the
value), header (the 32 stored bytes, or None), raw (the
stored value bytes present, or None).)")
      .def(py::init([](py::object name, py::object value, py::object type, py::object width,
                       py::object decimals, py::object header, py::object raw) {
             // The Python helper checks the arguments and fills in the defaults. Its tuple is read
             // by position: name, type, width, decimals, value, cut, header, raw.
             py::tuple f = py::module_::import("kalvo").attr("_variable_fields")(
                 name, value, type, width, decimals, header, raw);
             Variable v;
             v.name = f[0];
             v.type = f[1].cast<int>();
             v.width = f[2].cast<int>();
             v.decimals = f[3].cast<int>();
             v.value = f[4];
             v.cut = f[5].cast<bool>();
             // Header and raw come as a pair: raw is read only when there is a header, and
             // has_bytes then covers both.
             if (!f[6].is_none()) {
               std::string h = f[6].cast<std::string>();
               std::memcpy(v.header.data(), h.data(), kHeaderSize);
               v.raw = f[7].cast<std::string>();
               v.has_bytes = true;
             }
             return v;
           }),
           py::arg("name"), py::arg("value"), py::kw_only(), py::arg("type") = py::none(),
           py::arg("width") = py::none(), py::arg("decimals") = py::none(),
           py::arg("header") = py::none(), py::arg("raw") = py::none())
      .def_readonly("name", &Variable::name, "The name (str), decoded from the code page.")
      .def_property_readonly(
          "type", [](const Variable& v) { return letter(v.type); },
          "The type letter: 'C', 'N', 'D', 'L' or any other; '' for a NUL type byte.")
      .def_readonly("width", &Variable::width, "The width, as the listing shows it.")
      .def_readonly("decimals", &Variable::decimals, "The decimals, as the listing shows them.")
      .def_readonly("value", &Variable::value, "The typed value (see the class).")
      .def_readonly("cut", &Variable::cut, "True when the file ends inside the value.")
      .def_readonly("_as_read", &Variable::as_read)
      .def_property_readonly(
          "header", [](const Variable& v) { return bytes_or_none(v, true); },
          "The 32 header bytes as stored, or None for a variable made by hand.")
      .def_property_readonly(
          "raw", [](const Variable& v) { return bytes_or_none(v, false); },
          "The stored value bytes present, or None for a variable made by hand.")
      .def(
          "__eq__",
          [](const Variable& a, py::object other) -> py::object {
            // NotImplemented lets Python ask the other operand before it settles on unequal.
            if (!py::isinstance<Variable>(other))
              return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            const Variable& b = other.cast<const Variable&>();
            // The stored bytes count, so a variable read from a file differs from one made by hand
            // without them, even with the same name and value. as_read isn't compared.
            return py::bool_(a.name.equal(b.name) && a.type == b.type && a.width == b.width &&
                             a.decimals == b.decimals && a.cut == b.cut &&
                             a.has_bytes == b.has_bytes && a.header == b.header && a.raw == b.raw &&
                             same_value(a.value, b.value));
          },
          py::is_operator())
      .def("__hash__",
           [](const Variable& v) {
             // Everything hashed is also compared by __eq__, so equal variables hash alike. The
             // value is left out: two NaNs count as equal there, but their Python hashes may
             // differ. Variables that differ only in value merely collide.
             return py::hash(py::make_tuple(v.name, v.type, v.width, v.decimals, v.cut,
                                            bytes_or_none(v, true), bytes_or_none(v, false)));
           })
      // Immutable: a copy is the variable itself, as with a tuple.
      .def("__copy__", [](py::object self) { return self; })
      .def("__deepcopy__", [](py::object self, py::object) { return self; })
      .def("__repr__", [](const Variable& v) {
        // The text for a cut variable can't be evaluated back, since the constructor takes no cut
        // argument. Header and raw aren't shown either.
        return py::str("kalvo.Variable({!r}, {!r}, type={!r}, width={}, decimals={}{})")
            .format(v.name, v.value, letter(v.type), v.width, v.decimals,
                    v.cut ? ", cut=True" : "");
      });
}

}  // namespace kalvo_py
