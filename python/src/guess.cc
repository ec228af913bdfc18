// encoding="auto": the library's guess of a file's code page, fed from a
// reader's names and texts, and the page that a reader decodes with.
#include <memory>

#include "binding.h"
#include "reader.h"

namespace kalvo_py {
namespace {

// Feeds the guess every name and text of what is left of r, to its end,
// and returns (sure, page, language, margin): sure is False when the texts
// tell too little (the page is then "CP437").
py::tuple guess_rest(Reader& r) {
  kalvo_guess* g = nullptr;
  if (kalvo_guess_new(&g) != KALVO_OK) throw std::bad_alloc();
  std::unique_ptr<kalvo_guess, void (*)(kalvo_guess*)> owned(g, kalvo_guess_free);
  while (const Entry* e = next_entry(r)) {
    kalvo_guess_add(g, e->name, e->name_len);
    if (e->type == 'C') kalvo_guess_add(g, r.arena.data() + e->raw_offset, e->text_len);
  }
  const char* page = nullptr;
  const char* language = nullptr;
  int margin = 0;
  bool sure = kalvo_guess_result(g, &page, &language, &margin) == KALVO_OK;
  return py::make_tuple(sure, page, language, margin);
}

}  // namespace

void bind_guess(py::module_& m) {
  m.def("_guess_rest", &guess_rest, py::arg("reader"),
        "(sure, page, language, margin) of the names and texts that the reader has left.");
  auto reader = py::reinterpret_borrow<py::class_<Reader>>(py::type::of<Reader>());
  reader.def_property(
      "encoding",
      [](const Reader& self) -> py::object { return self.encoding ? self.encoding : py::none(); },
      [](Reader& self, py::object value) { self.encoding = std::move(value); },
      "The code page that names and texts are decoded with (the guessed one for\n"
      "encoding=\"auto\").");
}

}  // namespace kalvo_py
