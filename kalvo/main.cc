/*
 * Passes the command-line words to run and exits with its status.
 */
#include "file_loop.h"
#include "libkalvo_fe/arguments.h"

int main(int argc, char** argv) { return kalvo::run(kalvo::program_arguments(argc, argv)); }
