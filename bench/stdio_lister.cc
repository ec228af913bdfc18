// The straightforward lister that kalvo is measured against: stdio reads of
// each 32-byte header and value, one printf per column, printf("%f") for
// numbers. Names are opened exactly as given. It lives here only, as a
// yardstick; its output matches kalvo's for the benchmark inputs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double read_double(const unsigned char* b) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Julian day number to day, month and year (Fliegel and Van Flandern).
void print_date(double value) {
  if (value == 1e100) {
    std::printf("  -  -    \n");
    return;
  }
  if (value < 2305508.0) {
    std::printf("00-00-0000\n");
    return;
  }
  if (!(value < 5373485.0)) {
    std::printf("**-**-****\n");
    return;
  }
  long l = static_cast<long>(value) + 68569;
  long n = 4 * l / 146097;
  l = l - (146097 * n + 3) / 4;
  long i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  long j = 80 * l / 2447;
  long day = l - 2447 * j / 80;
  l = j / 11;
  long month = j + 2 - 12 * l;
  long year = 100 * (n - 49) + i + l;
  std::printf("%02ld-%02ld-%04ld\n", day, month, year);
}

void list_file(std::FILE* f) {
  unsigned char h[32];
  while (std::fread(h, 1, sizeof h, f) == sizeof h) {
    char name[12];
    std::memcpy(name, h, 11);
    name[11] = '\0';
    int type = h[11] & 0x7F;
    std::printf("%-10s  ", name);
    std::printf("%c  ", type);
    std::printf("%3d  ", type == 'C' ? h[16] - 1 : h[16]);
    std::printf("%3d  ", h[17]);
    unsigned char v[8] = {0};
    switch (type) {
      case 'C': {
        std::size_t len = h[16] | (h[17] << 8);
        char* text = static_cast<char*>(std::malloc(len + 1));
        if (!text) return;
        std::size_t got = std::fread(text, 1, len, f);
        text[got] = '\0';
        std::printf("%s\n", text);
        std::free(text);
        break;
      }
      case 'N':
        if (std::fread(v, 1, 8, f) == 8)
          std::printf("%f\n", read_double(v));
        else
          std::printf("\n");
        break;
      case 'D':
        if (std::fread(v, 1, 8, f) == 8)
          print_date(read_double(v));
        else
          std::printf("\n");
        break;
      case 'L':
        if (std::fread(v, 1, 1, f) == 1)
          std::printf("%s\n", v[0] ? ".T." : ".F.");
        else
          std::printf("\n");
        break;
      default:
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("USAGE: stdio_lister file.mem\n\n");
    return 1;
  }
  for (int a = 1; a < argc; ++a) {
    std::FILE* f = std::fopen(argv[a], "rb");
    if (!f) {
      std::printf("Error opening file %s\n", argv[a]);
      return 1;
    }
    std::printf("** %s **\n", argv[a]);
    list_file(f);
    std::fclose(f);
  }
  return std::fclose(stdout) == 0 ? 0 : 1;
}
