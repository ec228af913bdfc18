/* A program that calls a function of KALVO_1.2 (kalvo_date_text) beside
 * ones of KALVO_1.0: the ABI checks see that it binds each at its node and
 * that its package dependency asks for the release that brought 1.2. */
#include <kalvo.h>
#include <stdio.h>

int main(void) {
  char text[10];
  kalvo_date_text(kalvo_day_number(1990, 1, 1), text);
  printf("%.10s\n", text);
  return 0;
}
