// Writes a small seed corpus for each fuzz target into a folder, one
// subfolder per target, all made with the memory-file builder:
//   make_seeds OUT   ->   OUT/record_walk_fuzz/..., OUT/date_text_fuzz/..., ...
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "memfile_builder.h"

namespace {

using namespace kalvo::testing;

// Seeds shared by the three targets that take a whole memory file. Each file is built up in f,
// copied into the list, and f is cleared before the next one. example_sample() has to stay first:
// main takes the first 32 bytes of element 0 as a ready-made numeric header.
std::vector<std::string> memory_files() {
  std::vector<std::string> files = {example_sample(), example_alltypes()};
  std::string f;

  // Every kind of value cut short, one after another.
  add_numeric(f, "N", 1.5);
  // An N value takes 8 bytes, so dropping 3 keeps the header whole and leaves 5 bytes of value. A
  // walk still counts the variable, then stops at its value.
  f.resize(f.size() - 3);
  files.push_back(f);
  f.clear();
  add_character(f, "T", "Hello", 6);
  f.resize(f.size() - 2);
  files.push_back(f);

  // A character value that claims 65535 bytes, then the file ends.
  f.clear();
  // The length is read low byte first, 255 + 256 * 255 = 65535, while only the 7 bytes of
  // "partial" follow.
  add_header(f, "HUGE", 'C', 0xFF, 0xFF);
  f += "partial";
  files.push_back(f);

  // All-0xFF headers, and names with no terminator.
  files.push_back(std::string(70, '\xff'));
  f.clear();
  add_logical(f, "ABCDEFGHIJK", 1);
  // Type X carries no value bytes, so 7 and 3 must not be taken as a length; the next header
  // starts right after this one.
  add_header(f, "ODD", 'X', 7, 3);
  add_date(f, "ELEVENBYTES", 2451604.0);
  files.push_back(f);

  // Dates and numbers at their extremes.
  f.clear();
  const double inf = std::numeric_limits<double>::infinity();
  // Each number is stored both as a date and as a numeric, which gives 12 variables in one file.
  // 2^80 and 1e100 are finite but too large for a 64-bit integer.
  for (double v : {std::nan(""), inf, -inf, std::ldexp(1.0, 80), -1.0, 1e100}) {
    add_date(f, "D", v);
    add_numeric(f, "N", v);
  }
  files.push_back(f);
  return files;
}

// Each inner group becomes one seed, its doubles laid end to end at 8 bytes apiece, so one run of
// a target checks the whole group.
std::vector<std::string> doubles(std::vector<std::vector<double>> groups) {
  std::vector<std::string> seeds;
  for (const auto& g : groups) {
    std::string s;
    for (double v : g) append_f64le(s, v);
    seeds.push_back(s);
  }
  return seeds;
}

// Lays out one wildcard_fuzz input: the pattern's length in two bytes, low first, then both texts.
// "*.mem" with "A.MEM" gives 05 00, the 5 pattern bytes and the name. The name needs no length
// because it takes what remains; the pattern must stay below 65536 bytes for its length to fit.
std::string wildcard_case(const std::string& pattern, const std::string& name) {
  std::string s;
  s += static_cast<char>(pattern.size() & 0xFF);
  s += static_cast<char>(pattern.size() >> 8);
  return s + pattern + name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUT\n");
    return 2;
  }
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  // Pairs each subfolder name with inputs in the layout that target reads, so a change to a
  // target's input format has to be matched here.
  const struct {
    const char* target;
    std::vector<std::string> seeds;
  } corpora[] = {
      {"record_walk_fuzz", memory_files()},
      {"export_fuzz",
       [] {
         std::vector<std::string> files = memory_files();
         std::string f;
         // Quotes, commas, backslashes, control bytes and bytes above 0x7F each need care in at
         // least one of JSON, CSV and SQL. The name carries some of them too, since names are
         // written out as well.
         add_character(f, "Q\"\\'", "a \"quote\", a \\, \x01\x1f\x7f, \xc4\xff, '); DROP", 40);
         add_date(f, "EARLY", -1.0);
         // JSON has no number for NaN, so the export must write this one some other way.
         add_numeric(f, "NAN", std::nan(""));
         files.push_back(f);
         return files;
       }()},
      {"api_roundtrip_fuzz", memory_files()},
      {"api_put_fuzz",
       [] {
         // Each op: its kind, the name's length and bytes, then its own
         // fields (see api_put_fuzz.cc).
         auto b = [](std::initializer_list<int> bytes) {
           // Built byte by byte so that zero bytes survive; a string literal turned into a
           // std::string would end at its first NUL.
           std::string o;
           for (int x : bytes) o += static_cast<char>(x);
           return o;
         };
         // The raw ops below pair this header with 8 value bytes, and once with only 3, so it must
         // belong to a type whose value is 8 bytes long.
         std::string header = memory_files()[0].substr(0, 32);  // a numeric
         return std::vector<std::string>{
             b({0, 4}) + "name" + b({5}) + "hello",                           // a text
             b({1, 3}) + "NUM" + b({10, 0, 2, 0}) + "12345678",               // a number
             b({2, 3}) + "DAY" + b({0, 0}),                                   // a date
             b({3, 1}) + "L" + b({1}),                                        // a logical
             b({4, 0}) + header + b({8}) + "ABCDEFGH",                        // a raw variable
             b({5, 0, 1, 0x1a}),                                              // a tail
             b({0, 0, 0}),                                                    // an empty name
             b({0, 10}) + "ABCDEFGHIJ" + b({1}) + "x",                        // a 10-byte name
             b({0, 11}) + "ABCDEFGHIJK" + b({1}) + "x",                       // an 11-byte name
             b({0, 1}) + "T" + b({3}) + "a" + b({0}) + "b",                   // a NUL in a text
             b({4, 0}) + header + b({3}) + "abc" + b({3, 1}) + "L" + b({1}),  // cut, then more
         };
       }()},
      {"import_fuzz",
       [] {
         // The format byte (0 json, 1 jsonl, 2 csv), then what the export
         // writes, with --raw and without.
         const std::string h = "544f54414c000b6e4da087cef9dc33160a02af82e1c4db3e1d7057aa89ecc326";
         // The format byte is a one-character std::string because a literal starting with NUL
         // would convert to an empty one. The json and csv inputs mix a record that has header and
         // raw with records that give only a value.
         return std::vector<std::string>{
             std::string(1, '\0') +
                 "[\n{\"file\":\"A.MEM\",\"variables\":[\n"
                 "{\"name\":\"TOTAL\",\"type\":\"N\",\"width\":10,\"decimals\":2,\"value\":123.45,"
                 "\"header\":\"" +
                 h +
                 "\",\"raw\":\"cdccccccccdc5e40\"},\n"
                 "{\"name\":\"D\",\"type\":\"D\",\"width\":8,\"decimals\":0,\"value\":null,"
                 "\"julian\":5}\n],\"tail\":\"1a\"}\n]\n",
             std::string(1, '\1') +
                 "{\"file\":\"A.MEM\",\"name\":\"C\",\"type\":\"C\",\"width\":3,\"decimals\":0,"
                 "\"value\":\"a\\u00e9\\n\"}\n"
                 "{\"file\":\"A.MEM\",\"name\":\"L\",\"type\":\"L\",\"width\":1,\"decimals\":0,"
                 "\"value\":true,\"cut\":false,\"tail\":\"\"}\n",
             std::string(1, '\2') +
                 "file,name,type,width,decimals,value,text,julian,cut,header,raw,tail\n"
                 "A.MEM,TOTAL,N,10,2,123.45,,,false," +
                 h +
                 ",cdccccccccdc5e40,\n"
                 "A.MEM,X,N,10,2,,nan,,false,,,\n"
                 "A.MEM,T,C,4,0,\"a,\"\"b\",,,false,,,1a\n",
         };
       }()},
      {"date_text_fuzz",
       doubles({{2305508.0, 2305507.9, 0.0, -5.0},
                {2450143.0, 2450143.5, 2451604.0, 5373484.0, 5373485.0},
                {1e100, std::nextafter(1e100, 2e100), std::ldexp(1.0, 80), inf, nan, -inf}})},
      {"fixed_notation_fuzz",
       doubles({{0.0, -0.0, 3.0, -0.5, 123.45, 1e23},
                {0.1234565, 5e-7, -0.0000001, 0.9999995, 999999.9999995},
                {1000000000000000.5, 1000000000000001.5, 0.0078125, std::ldexp(1.0, 80)},
                {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), inf,
                 nan}})},
      {"command_line_fuzz",
       {"a b\tc", "\"a b\" c", "\"open to the end", "\"\" \"\"", "\\\"a \\\\\"b c\"",
        "\\\\\\\"x\\y", "a\rb", std::string("a\0b", 3),
        "\"C:\\Program Files\\kalvo.exe\" \"*.mem\""}},
      {"wildcard_fuzz",
       {wildcard_case("*.mem", "A.MEM"), wildcard_case("??.MEM", "AB.MEM"),
        wildcard_case("*a*b*", "xxbxxaxx"), wildcard_case("***x", "x"),
        wildcard_case("\xe9*", "\xc9x"), wildcard_case("", ""),
        wildcard_case("*a*a*a*a*a*a*a*b", std::string(200, 'a'))}},
  };
  for (const auto& c : corpora) {
    std::filesystem::path dir = std::filesystem::path(argv[1]) / c.target;
    std::error_code ec;
    // With ec passed, a failure does not throw; a folder that could not be made shows up when
    // write_file fails below.
    std::filesystem::create_directories(dir, ec);
    for (std::size_t i = 0; i < c.seeds.size(); ++i) {
      // Files are named by position, seed0 upwards, so inserting a seed in the middle of a list
      // renumbers those after it.
      std::string path = (dir / ("seed" + std::to_string(i))).string();
      // The first failed write ends the run with status 1, and the seeds already written stay in
      // place.
      if (!write_file(path, c.seeds[i])) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
