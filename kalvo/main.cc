#include "file_loop.h"
#include "platform/arguments.h"

int main(int argc, char** argv) { return kalvo::run(kalvo::program_arguments(argc, argv)); }
