/* list_vars: prints the variables of a memory file through libkalvo, one a
 * line: name, type, width, decimals and value.
 *
 *   cc list_vars.c $(pkg-config --cflags --libs kalvo) -o list_vars
 *   ./list_vars SAMPLE.MEM */
#include <kalvo.h>
#include <stdio.h>

static void print_value(const kalvo_var *v) {
  size_t len;
  const char *text;
  int year, month, day;
  /* Tested before the type, so that part of a value is never printed as if it were whole. */
  if (kalvo_var_cut(v)) {
    printf("(cut)");
    return;
  }
  switch (kalvo_var_type(v)) {
    case 'C':
      text = kalvo_var_text(v, &len);
      /* Written by length, so the output does not rest on a terminating NUL. */
      fwrite(text, 1, len, stdout);
      break;
    case 'N':
      printf("%.*f", kalvo_var_decimals(v), kalvo_var_number(v));
      break;
    case 'D':
      /* The three date fields are used only for KALVO_DATE_DAY; the other results print fixed
         text. */
      switch (kalvo_date(kalvo_var_number(v), &year, &month, &day)) {
        case KALVO_DATE_DAY:
          printf("%04d-%02d-%02d", year, month, day);
          break;
        case KALVO_DATE_BLANK:
          printf("(blank)");
          break;
        default:
          printf("(out of range)");
      }
      break;
    case 'L':
      printf("%s", kalvo_var_logical(v) ? "true" : "false");
      break;
    default:
      printf("(no value)");
  }
}

int main(int argc, char **argv) {
  kalvo_reader *r;
  const kalvo_var *v;
  int status;
  if (argc != 2) {
    fprintf(stderr, "usage: list_vars FILE\n");
    return 2;
  }
  status = kalvo_open(argv[1], &r);
  if (status != KALVO_OK) {
    fprintf(stderr, "list_vars: %s: %s\n", argv[1], kalvo_strerror(status));
    return 1;
  }
  /* Any status but KALVO_OK ends the loop, so the normal end and a failure both come out here, and
     status keeps which it was for the test after kalvo_close. */
  while ((status = kalvo_next(r, &v)) == KALVO_OK) {
    const char *name = kalvo_var_name(v, NULL);
    printf("%s %c %d %d ", name, kalvo_var_type(v), kalvo_var_width(v), kalvo_var_decimals(v));
    print_value(v);
    putchar('\n');
  }
  kalvo_close(r);
  if (status != KALVO_END) {
    fprintf(stderr, "list_vars: %s: %s\n", argv[1], kalvo_strerror(status));
    return 1;
  }
  /* Output may still sit in the stdio buffer, so a failed write, such as to a full disk, can first
     show here and becomes exit status 1. */
  return fflush(stdout) == 0 ? 0 : 1;
}
