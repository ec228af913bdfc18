// The central property: what the export writes, the import writes back.
// With --raw the bytes come back exactly; without, the listing does.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_import.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

struct Generated {
  const char* name;
  std::string bytes;
  bool whole_header = true;  // false: no complete header, json only
  bool cut = false;          // a cut value: the plain round trip cannot hold it
};

std::vector<Generated> generated_files() {
  std::vector<Generated> g;
  g.push_back({"sample", example_sample()});
  g.push_back({"alltypes", example_alltypes()});
  std::string odd;
  add_character(odd, "AFTERNUL", std::string("ab\0\xff junk", 9), 10);
  add_character(odd, "lower", "\xc9\xcd\xbb box", 8, 0);     // bit 7 clear, CP437 graphics
  add_character(odd, "QUOTED", "say \"hi\",\r\nbye\\", 16);  // CSV's quoting, JSON's escapes
  add_numeric(odd, "NEGZERO", -0.0, 5, 1, 0);
  add_numeric(odd, "NAN", std::numeric_limits<double>::quiet_NaN());
  add_numeric(odd, "MINF", -std::numeric_limits<double>::infinity());
  add_numeric(odd, "TINY", 5e-324, 20, 10);
  add_date(odd, "FRACTION", 2451545.75);
  add_date(odd, "FAR", 9e6);
  add_date(odd, "BLANK", 1e100);
  add_logical(odd, "LBYTE", 'T');
  add_header(odd, "NULTYPE", 0, 4, 2);
  add_header(odd, "HIGHODD", 0x80 | 'Q', 9, 9);
  add_header(odd, "ELEVENCHARS", 'N', 10, 2);
  append_f64le(odd, 7.25);
  odd += "\x1a";
  g.push_back({"odd", odd});
  // A text that crosses the 64 KiB edge of the input block.
  std::string edge;
  add_character(edge, "FILL", std::string(65000, 'f'), 65001);
  add_character(edge, "ACROSS", std::string(3000, 'x') + "\x81\x82", 3003);
  add_numeric(edge, "AFTER", 1.0);
  g.push_back({"edge", edge});
  std::string cut_text, cut_number, cut_logical;
  add_character(cut_text, "T", "complete", 9);
  add_character(cut_text, "CUT", "cut short here", 15);
  cut_text.resize(cut_text.size() - 6);
  add_numeric(cut_number, "N", 3.5);
  cut_number.resize(cut_number.size() - 3);
  add_logical(cut_logical, "L", 1);
  cut_logical.pop_back();
  g.push_back({"cut_text", cut_text, true, true});
  g.push_back({"cut_number", cut_number, true, true});
  g.push_back({"cut_logical", cut_logical, true, true});
  g.push_back({"empty", ""});
  g.push_back({"short", std::string("\x41\x42\x43\x00\x1a", 5), false});
  g.push_back({"only_eof", "\x1a", false});
  return g;
}

const char* const kFormats[] = {"json", "jsonl", "csv"};

TEST(ImportRoundTrip, RawExportComesBackByteForByte) {
  for (const Generated& g : generated_files()) {
    // A file without variables, empty or only a tail, has a record of its
    // own in jsonl and csv.
    for (const char* format : kFormats) {
      SCOPED_TRACE(std::string(g.name) + " " + format);
      TempDir dir;
      dir.put("X.MEM", g.bytes);
      RunOptions to_file;
      to_file.stdout_to = StdoutTo::kFile;
      to_file.stdout_file = dir.str() + "/x.txt";
      RunResult e =
          run_export(dir.str(), {"--raw", std::string("--format=") + format, "X.MEM"}, to_file);
      ASSERT_EQ(e.status, 0) << e.err;
      RunResult i =
          run_import(dir.str(), {std::string("--format=") + format, "-o", "Y.MEM", "x.txt"});
      ASSERT_EQ(i.status, 0) << i.err;
      EXPECT_EQ(i.err, "");
      EXPECT_TRUE(read_bytes(dir.str() + "/Y.MEM") == g.bytes);
    }
  }
}

TEST(ImportRoundTrip, PlainExportListsTheSame) {
  for (const Generated& g : generated_files()) {
    if (g.cut || !g.whole_header) continue;
    for (const char* format : kFormats) {
      // Without --raw an empty file is no record in jsonl or csv.
      if (g.bytes.empty() && std::string(format) != "json") continue;
      SCOPED_TRACE(std::string(g.name) + " " + format);
      TempDir dir;
      dir.put("X.MEM", g.bytes);
      RunOptions to_file;
      to_file.stdout_to = StdoutTo::kFile;
      to_file.stdout_file = dir.str() + "/x.txt";
      ASSERT_EQ(run_export(dir.str(), {std::string("--format=") + format, "X.MEM"}, to_file).status,
                0);
      // The format told from the content.
      RunResult i = run_import(dir.str(), {"-o", "Y.MEM", "x.txt"});
      ASSERT_EQ(i.status, 0) << i.err;
      EXPECT_EQ(listing_body(dir.str(), "Y.MEM"), listing_body(dir.str(), "X.MEM"));
    }
  }
}

TEST(ImportRoundTrip, ThroughAPipeFromStandardInput) {
  TempDir dir;
  dir.put("X.MEM", example_alltypes());
  // Each program through the launcher, where there is one (an emulator).
  std::string launcher;
  if (!kalvo_launcher().empty()) launcher.append("'").append(kalvo_launcher()).append("' ");
  std::string cmd = launcher + env_or("KALVO_EXPORT_BINARY", KALVO_EXPORT_BINARY) +
                    " --raw --format=jsonl X.MEM | " + launcher +
                    env_or("KALVO_IMPORT_BINARY", KALVO_IMPORT_BINARY) + " --format=jsonl -o Y.MEM";
  RunResult r = run_program({"/bin/sh", "-c", cmd}, dir.str());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(read_bytes(dir.str() + "/Y.MEM") == example_alltypes());
}

}  // namespace
}  // namespace kalvo

namespace kalvo {
namespace {

// The export's CSV on Windows ends its rows in CR LF (the export under test
// may be that one, whose rows have them already).
TEST(ImportRoundTrip, CsvRowsEndingInCrLfReadTheSame) {
  TempDir dir;
  dir.put("X.MEM", testing::example_sample());
  RunResult e = run_export(dir.str(), {"--raw", "-fcsv", "X.MEM"});
  ASSERT_EQ(e.status, 0) << e.err;
  std::string crlf;
  for (char c : e.out) {
    if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
    crlf += c;
  }
  dir.put("x.csv", crlf);
  RunResult i = run_import(dir.str(), {"-o", "Y.MEM", "x.csv"});
  ASSERT_EQ(i.status, 0) << i.err;
  EXPECT_TRUE(read_bytes(dir.str() + "/Y.MEM") == testing::example_sample());
}

}  // namespace
}  // namespace kalvo
