// Writes the bundled example memory files into a folder (default: examples).
#include <cstdio>
#include <string>

#include "memfile_builder.h"

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "examples";
  // The bytes of both files are built here, before the first write.
  struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"SAMPLE.MEM", kalvo::testing::example_sample()},
      {"ALLTYPES.MEM", kalvo::testing::example_alltypes()},
  };
  for (const auto& f : files) {
    std::string path = dir + "/" + f.name;
    // The first failure ends the run with status 1; if ALLTYPES.MEM fails, SAMPLE.MEM has already
    // been written and stays.
    if (!kalvo::testing::write_file(path, f.bytes)) {
      std::fprintf(stderr, "make_examples: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
