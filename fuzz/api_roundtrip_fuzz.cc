// Reads arbitrary bytes through the public API and writes every variable
// back raw, then the tail, into a callback sink; what must hold for any
// input however damaged:
//  - the copy is the input, byte for byte;
//  - reading through a callback that hands out the bytes in small chunks
//    gives the same variables, values and tail;
//  - every accessor answers for every variable, kalvo_var_has_number and
//    kalvo_var_has_logical exactly for a whole N or D and L value (whose
//    stored bytes kalvo_var_number and kalvo_var_logical then give), and a
//    cut value is only ever the last one, with an empty tail after it;
//  - each variable's index and offset are the count and bytes before it,
//    its header's kalvo_value_size the value it has (fewer bytes when cut)
//    and kalvo_header_type its type; the reader is suspect from the first
//    variable of an unknown letter on, and says which;
//  - the variables' bytes put in runs (kalvo_put_variables; the second byte
//    sets how many variables a run holds) give the same copy, and all of
//    the input taken as variables is refused, as bytes that end inside a
//    header (KALVO_ERR_VALUE), exactly when a tail follows them.
// The first byte of the input sets the chunk size of the callback read.
// Crashes, out-of-bounds access and undefined behaviour are the sanitizers'.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kalvo.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

struct Chunks {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
  std::size_t chunk;
};

long chunk_read(void* ctx, void* buf, std::size_t size) {
  auto* c = static_cast<Chunks*>(ctx);
  std::size_t n = c->size - c->pos;
  if (n > size) n = size;
  if (n > c->chunk) n = c->chunk;
  if (n > 0) std::memcpy(buf, c->data + c->pos, n);
  c->pos += n;
  return static_cast<long>(n);
}

int append(void* ctx, const void* data, std::size_t len) {
  static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), len);
  return 0;
}

// Everything the accessors give for a variable, as one string.
std::string describe(const kalvo_var* v) {
  std::string d;
  std::size_t n;
  const char* name = kalvo_var_name(v, &n);
  check(n <= 11 && name[n] == 0 && std::memchr(name, 0, n) == nullptr);
  d.append(name, n);
  int type = kalvo_var_type(v);
  check(type >= 0 && type < 128);
  d += std::to_string(type) + "," + std::to_string(kalvo_var_width(v)) + "," +
       std::to_string(kalvo_var_decimals(v)) + ",";
  const unsigned char* value = kalvo_var_value(v, &n);
  d.append(reinterpret_cast<const char*>(value), n);
  std::size_t t;
  const char* text = kalvo_var_text(v, &t);
  check((text != nullptr) == (type == 'C'));
  if (text) check(t <= n && text[t] == 0 && std::memcmp(text, value, t) == 0);
  double number = kalvo_var_number(v);
  bool whole = kalvo_var_cut(v) == 0;
  int has_number = kalvo_var_has_number(v);
  check(has_number == ((type == 'N' || type == 'D') && whole ? 1 : 0));
  if (has_number) {
    std::uint64_t bits = 0, got;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | value[i];
    std::memcpy(&got, &number, 8);
    check(n == 8 && got == bits);  // a stored NaN too
  } else {
    check(std::isnan(number));
  }
  int has_logical = kalvo_var_has_logical(v);
  check(has_logical == (type == 'L' && whole ? 1 : 0));
  check(kalvo_var_logical(v) == (has_logical && value[0] != 0 ? 1 : 0));
  int year, month, day;
  int kind = kalvo_date(number, &year, &month, &day);
  check(kind >= KALVO_DATE_DAY && kind <= KALVO_DATE_FAR);
  if (kind == KALVO_DATE_DAY)
    check(kalvo_day_number(year, month, day) == static_cast<long>(number));
  d += std::to_string(kalvo_var_logical(v)) + std::to_string(kalvo_var_cut(v)) +
       std::to_string(has_number) + std::to_string(has_logical);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kalvo_reader* r;
  kalvo_reader* again;
  kalvo_writer* w;
  std::string copy;
  check(kalvo_open_memory(data, size, &r) == KALVO_OK);
  Chunks chunks{data, size, 0, size > 0 ? std::size_t{data[0]} % 97 + 1 : 1};
  check(kalvo_open_callback(chunk_read, &chunks, &again) == KALVO_OK);
  check(kalvo_create_callback(append, &copy, &w) == KALVO_OK);
  kalvo_writer* in_runs;
  std::string runs_copy;
  check(kalvo_create_callback(append, &runs_copy, &in_runs) == KALVO_OK);
  const std::size_t per_run = size > 1 ? std::size_t{data[1]} % 7 + 1 : 1;
  std::size_t run_begin = 0, run_end = 0, in_run = 0;
  const kalvo_var* v;
  const kalvo_var* u;
  int status;
  bool cut_seen = false;
  unsigned long long count = 0, odd_index = 0, odd_offset = 0;
  bool odd_seen = false;
  while ((status = kalvo_next(r, &v)) == KALVO_OK) {
    check(!cut_seen);
    cut_seen = kalvo_var_cut(v) != 0;
    check(kalvo_next(again, &u) == KALVO_OK);
    check(describe(v) == describe(u));
    std::size_t n;
    const unsigned char* value = kalvo_var_value(v, &n);
    check(std::memcmp(kalvo_var_header(v), kalvo_var_header(u), 32) == 0);
    for (const kalvo_var* x : {v, u})
      check(kalvo_var_index(x) == count && kalvo_var_offset(x) == run_end);
    std::size_t want = kalvo_value_size(kalvo_var_header(v));
    check(cut_seen ? n < want : n == want);
    check(kalvo_header_type(kalvo_var_header(v)) == kalvo_var_type(v));
    check(kalvo_var_type_known(v) == kalvo_type_known(kalvo_var_type(v)));
    if (!odd_seen && kalvo_var_type_known(v) == 0) {
      odd_seen = true;
      odd_index = count;
      odd_offset = run_end;
    }
    for (kalvo_reader* x : {r, again}) {
      unsigned long long index, offset;
      check(kalvo_suspect(x, &index, &offset) == (odd_seen ? KALVO_SUSPECT_TYPE : 0));
      check(index == odd_index && offset == odd_offset);
    }
    ++count;
    check(kalvo_put_raw(w, kalvo_var_header(v), value, n) == KALVO_OK);
    run_end += 32 + n;
    if (++in_run == per_run) {
      check(kalvo_put_variables(in_runs, data + run_begin, run_end - run_begin) == KALVO_OK);
      run_begin = run_end;
      in_run = 0;
    }
  }
  if (in_run > 0)
    check(kalvo_put_variables(in_runs, data + run_begin, run_end - run_begin) == KALVO_OK);
  check(status == KALVO_END);
  check(kalvo_next(again, &u) == KALVO_END);
  std::size_t tail_len, tail_again;
  const unsigned char* tail = kalvo_tail(r, &tail_len);
  const unsigned char* tail2 = kalvo_tail(again, &tail_again);
  check(tail_len < 32 && tail_len == tail_again && std::memcmp(tail, tail2, tail_len) == 0);
  check(!cut_seen || tail_len == 0);
  check(kalvo_put_tail(w, tail, tail_len) == KALVO_OK);
  check(kalvo_commit(w) == KALVO_OK);
  check(kalvo_put_tail(in_runs, tail, tail_len) == KALVO_OK);
  check(kalvo_commit(in_runs) == KALVO_OK);
  check(runs_copy == copy);
  std::string whole;
  kalvo_writer* all;
  check(kalvo_create_callback(append, &whole, &all) == KALVO_OK);
  check(kalvo_put_variables(all, data, size) == (tail_len == 0 ? KALVO_OK : KALVO_ERR_VALUE));
  kalvo_abort(all);
  kalvo_close(r);
  kalvo_close(again);
  check(copy.size() == size && (size == 0 || std::memcmp(copy.data(), data, size) == 0));
  return 0;
}
