// Helpers for the tests of the public API, which see only kalvo.h.
#ifndef KALVO_TEST_API_TEST_UTIL_H_
#define KALVO_TEST_API_TEST_UTIL_H_

#include <cstring>
#include <string>
#include <vector>

#include "kalvo.h"

namespace kalvo_test {

// A variable as read, copied out of the reader.
struct Read {
  std::string name;
  int type;
  int width;
  int decimals;
  std::string header;
  std::string value;
  std::string text;  // C only
  bool has_text;
  double number;
  int has_number;
  int logical;
  int has_logical;
  int cut;
};

struct ReadAll {
  int status;  // of the last kalvo_next: KALVO_END or an error
  std::vector<Read> vars;
  std::string tail;
};

inline Read copy_var(const kalvo_var* v) {
  Read r;
  std::size_t n;
  const char* name = kalvo_var_name(v, &n);
  r.name.assign(name, n);
  r.type = kalvo_var_type(v);
  r.width = kalvo_var_width(v);
  r.decimals = kalvo_var_decimals(v);
  r.header.assign(reinterpret_cast<const char*>(kalvo_var_header(v)), 32);
  const unsigned char* value = kalvo_var_value(v, &n);
  r.value.assign(reinterpret_cast<const char*>(value), n);
  const char* text = kalvo_var_text(v, &n);
  r.has_text = text != nullptr;
  if (text) r.text.assign(text, n);
  r.number = kalvo_var_number(v);
  r.has_number = kalvo_var_has_number(v);
  r.logical = kalvo_var_logical(v);
  r.has_logical = kalvo_var_has_logical(v);
  r.cut = kalvo_var_cut(v);
  return r;
}

// Every variable of an open reader, then its tail; closes it.
inline ReadAll read_reader(kalvo_reader* r) {
  ReadAll all;
  const kalvo_var* v;
  while ((all.status = kalvo_next(r, &v)) == KALVO_OK) all.vars.push_back(copy_var(v));
  std::size_t n;
  const unsigned char* tail = kalvo_tail(r, &n);
  all.tail.assign(reinterpret_cast<const char*>(tail), n);
  kalvo_close(r);
  return all;
}

inline ReadAll read_bytes(const std::string& bytes) {
  kalvo_reader* r = nullptr;
  if (kalvo_open_memory(bytes.data(), bytes.size(), &r) != KALVO_OK)
    return {KALVO_ERR_NOMEM, {}, {}};
  return read_reader(r);
}

// A sink for kalvo_create_callback: collects the bytes, and fails every
// write from the fail_at-th on (counting from 0), when fail_at >= 0.
struct Sink {
  std::string bytes;
  int writes = 0;
  int fail_at = -1;
};

inline int sink_write(void* ctx, const void* data, std::size_t len) {
  auto* s = static_cast<Sink*>(ctx);
  if (s->fail_at >= 0 && s->writes >= s->fail_at) return -1;
  ++s->writes;
  s->bytes.append(static_cast<const char*>(data), len);
  return 0;
}

// Reads bytes and puts every variable back raw, then the tail, into a
// callback writer: the bytes that come out (or "<failed>").
inline std::string raw_copy(const std::string& bytes) {
  Sink sink;
  kalvo_writer* w = nullptr;
  kalvo_reader* r = nullptr;
  if (kalvo_create_callback(sink_write, &sink, &w) != KALVO_OK) return "<failed>";
  if (kalvo_open_memory(bytes.data(), bytes.size(), &r) != KALVO_OK) return "<failed>";
  const kalvo_var* v;
  int status;
  while ((status = kalvo_next(r, &v)) == KALVO_OK) {
    std::size_t n;
    const unsigned char* value = kalvo_var_value(v, &n);
    if (kalvo_put_raw(w, kalvo_var_header(v), value, n) != KALVO_OK) status = KALVO_ERR_WRITE;
  }
  std::size_t n;
  const unsigned char* tail = kalvo_tail(r, &n);
  if (status == KALVO_END) status = kalvo_put_tail(w, tail, n);
  kalvo_close(r);
  if (status != KALVO_OK) {
    kalvo_abort(w);
    return "<failed>";
  }
  return kalvo_commit(w) == KALVO_OK ? sink.bytes : "<failed>";
}

}  // namespace kalvo_test

#endif  // KALVO_TEST_API_TEST_UTIL_H_
