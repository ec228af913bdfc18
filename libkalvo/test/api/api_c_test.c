/* The public header from C99: writes every kind into memory through a
 * callback, reads it back, and checks what comes out. Exits 0 when all
 * checks hold. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kalvo.h"

static int failures = 0;

/* The calls under test stand inside cond, so it must be evaluated exactly once. A failure is
   counted and the run goes on. */
#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                \
    }                                                            \
  } while (0)

struct buffer {
  unsigned char bytes[1024];
  size_t len;
};

/* The writer's sink: ctx is the buffer given to kalvo_create_callback. A piece that would not fit
   in the 1024 bytes is refused whole with a non-zero return. */
static int append(void *ctx, const void *data, size_t len) {
  struct buffer *b = (struct buffer *)ctx;
  if (b->len + len > sizeof b->bytes) return 1;
  memcpy(b->bytes + b->len, data, len);
  b->len += len;
  return 0;
}

int main(void) {
  struct buffer out = {{0}, 0};
  kalvo_writer *w = NULL;
  kalvo_reader *r = NULL;
  const kalvo_var *v = NULL;
  const char *s;
  size_t n = 0;
  int y, m, d;
  const double total = 123.45;
  double number;

  CHECK(KALVO_VERSION_NUMBER == 10200);
  CHECK(kalvo_version_number() == KALVO_VERSION_NUMBER);
  CHECK(strcmp(kalvo_version(), KALVO_VERSION_STRING) == 0);
  CHECK(kalvo_strerror(KALVO_ERR_READ) != NULL);

  CHECK(kalvo_create_callback(append, &out, &w) == KALVO_OK);
  CHECK(kalvo_put_text(w, "name", "Smith", 5) == KALVO_OK);
  CHECK(kalvo_put_number(w, "TOTAL", total, 10, 2) == KALVO_OK);
  CHECK(kalvo_put_date(w, "DUE", kalvo_day_number(1990, 1, 1)) == KALVO_OK);
  CHECK(kalvo_put_logical(w, "OK", 1) == KALVO_OK);
  /* Neither this empty name nor the width of 256 below may leave bytes behind: the length checked
     after the commit counts only the four variables accepted. */
  CHECK(kalvo_put_text(w, "", "x", 1) == KALVO_ERR_NAME);
  CHECK(kalvo_put_number(w, "N", 1.0, 256, 0) == KALVO_ERR_VALUE);
  CHECK(kalvo_put_tail(w, "\x1a", 1) == KALVO_OK);
  /* The tail ends the variables, so a later one is refused, and the commit still succeeds. */
  CHECK(kalvo_put_logical(w, "LATE", 1) == KALVO_ERR_STATE);
  CHECK(strcmp(kalvo_strerror(KALVO_ERR_STATE), kalvo_strerror(KALVO_ERR_ARGUMENT)) != 0);
  CHECK(kalvo_commit(w) == KALVO_OK);
  /* Each variable is a 32-byte header and its value: Smith with a closing NUL takes 6, the number
     and the date 8 each, the logical 1; with the tail's one byte that makes 152. */
  CHECK(out.len == 32 + 6 + 32 + 8 + 32 + 8 + 32 + 1 + 1);

  CHECK(kalvo_open_memory(out.bytes, out.len, &r) == KALVO_OK);
  CHECK(kalvo_next(r, &v) == KALVO_OK);
  s = kalvo_var_name(v, &n);
  CHECK(n == 4 && strcmp(s, "NAME") == 0);
  CHECK(kalvo_var_type(v) == 'C' && kalvo_var_width(v) == 5 && kalvo_var_decimals(v) == 0);
  s = kalvo_var_text(v, &n);
  CHECK(n == 5 && strcmp(s, "Smith") == 0);
  CHECK(kalvo_next(r, &v) == KALVO_OK);
  /* Compared as doubles: on x87, C evaluates the constant in long double. */
  number = kalvo_var_number(v);
  CHECK(kalvo_var_type(v) == 'N' && number == total && kalvo_var_has_number(v) == 1);
  /* n still holds 5 from the text before, so this also shows that it is set to 0. */
  CHECK(kalvo_var_text(v, &n) == NULL && n == 0);
  CHECK(kalvo_next(r, &v) == KALVO_OK);
  CHECK(kalvo_var_type(v) == 'D');
  CHECK(kalvo_date(kalvo_var_number(v), &y, &m, &d) == KALVO_DATE_DAY);
  CHECK(y == 1990 && m == 1 && d == 1);
  CHECK(kalvo_next(r, &v) == KALVO_OK);
  CHECK(kalvo_var_type(v) == 'L' && kalvo_var_logical(v) == 1 && kalvo_var_cut(v) == 0);
  CHECK(kalvo_var_has_logical(v) == 1 && kalvo_var_has_number(v) == 0);
  /* Byte 11 of the header is the type letter with its top bit set: 0x4C for L becomes 0xCC. */
  CHECK(kalvo_var_header(v)[11] == ('L' | 0x80));
  CHECK(kalvo_next(r, &v) == KALVO_END && v == NULL);
  CHECK(kalvo_tail(r, &n)[0] == 0x1a && n == 1);
  kalvo_close(r);

  if (failures) fprintf(stderr, "%d checks failed\n", failures);
  return failures ? EXIT_FAILURE : EXIT_SUCCESS;
}
