/*
 * Hands the command's words to import_main, whose result becomes the exit status.
 */
#include "import_run.h"
#include "libkalvo_fe/arguments.h"

int main(int argc, char** argv) { return kalvo::import_main(kalvo::command_words(argc, argv)); }
