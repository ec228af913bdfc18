// The version and the texts of the statuses.
#include "kalvo.h"

extern "C" {

const char* kalvo_version(void) { return KALVO_VERSION_STRING; }

unsigned kalvo_version_number(void) { return KALVO_VERSION_NUMBER; }

// Each text is a string literal: it lasts as long as the program, and the caller must not free or
// change it.
const char* kalvo_strerror(int status) {
  switch (status) {
    case KALVO_OK:
      return "success";
    case KALVO_END:
      return "end of file";
    case KALVO_GUESS_UNSURE:
      return "too little evidence to guess the code page";
    case KALVO_ERR_OPEN:
      return "cannot open file";
    case KALVO_ERR_READ:
      return "read failed";
    case KALVO_ERR_WRITE:
      return "write failed";
    case KALVO_ERR_NOMEM:
      return "out of memory";
    case KALVO_ERR_ARGUMENT:
      return "invalid argument";
    case KALVO_ERR_NAME:
      return "name not 1 to 10 bytes";
    case KALVO_ERR_VALUE:
      return "value cannot be stored (too long, out of range or holding a NUL)";
    case KALVO_ERR_STATE:
      return "nothing may follow a cut value or the tail";
    // The status is a plain int, so values outside the list can arrive; they get a text too, and
    // the result is never null. A status added without a case here ends up with this text.
    default:
      return "unknown status";
  }
}

}  // extern "C"
