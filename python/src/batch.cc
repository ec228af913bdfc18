// kalvo._kalvo.Batch: many files written with one flush to disk
// (kalvo_batch_*). Writers are handed to it in place of their commits
// (Writer.commit_to); commit() then flushes them all, once, and puts each
// at its path. A batch dropped without commit() replaces nothing.
#include <cerrno>

#include "binding.h"

namespace kalvo_py {

namespace {

kalvo_batch* live(Batch& self) {
  if (self.b == nullptr) fail(PyExc_ValueError, "the batch is committed or aborted already");
  return self.b;
}

}  // namespace

void bind_batch(py::module_& m) {
  py::class_<Batch>(m, "Batch", "The library's durable batch; kalvo.write_frame drives it.")
      .def(py::init([](bool sync) {
             auto self = std::make_unique<Batch>();
             int status = kalvo_batch_new(sync ? 0 : KALVO_BATCH_NO_SYNC, &self->b);
             if (status == KALVO_ERR_NOMEM) throw std::bad_alloc();
             if (status != KALVO_OK) raise_status(status, "batch");
             return self;
           }),
           py::arg("sync") = true)
      .def("commit",
           [](Batch& self) {
             kalvo_batch* b = live(self);
             self.b = nullptr;
             int status, e;
             {
               py::gil_scoped_release nogil;
               errno = 0;
               status = kalvo_batch_commit(b);
               e = errno;
             }
             if (status != KALVO_OK) raise_os_error(e, py::none(), status);
           })
      .def("abort", [](Batch& self) {
        kalvo_batch_abort(self.b);
        self.b = nullptr;
      });
}

}  // namespace kalvo_py
