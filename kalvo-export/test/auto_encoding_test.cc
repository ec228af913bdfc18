// --encoding=auto and --guess-encoding: each file is decoded with the code
// page guessed from its own names and texts, which json and jsonl name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fifo_writer.h"
#include "memfile_builder.h"
#include "page_samples.h"
#include "run_export.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;
using nlohmann::json;

std::string ascii_file() {
  std::string file;
  add_character(file, "CLIENTE", "Juan Perez", 11);
  add_numeric(file, "TOTAL", 12.5, 10, 2);
  return file;
}

const char kAsciiWarning[] =
    "kalvo-export: warning: T.MEM: too little evidence to guess the code page; decoded with "
    "CP437\n";

TEST(AutoEncoding, EachPageGivesTheTextsInJsonAndJsonl) {
  for (const PageCase& c : page_cases()) {
    SCOPED_TRACE(c.page);
    std::string file = file_of(c);
    for (const char* option : {"--encoding=auto", "-eauto", "--encoding=AUTO"}) {
      json doc = json::parse(export_memfile(file, {option}));
      ASSERT_EQ(doc.size(), 1u);
      EXPECT_EQ(doc[0]["encoding"], c.page) << option;
      const json& vars = doc[0]["variables"];
      ASSERT_EQ(vars.size(), c.texts.size());
      for (std::size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(vars[i]["value"], c.texts[i].utf8);
    }
    std::vector<json> lines = parse_jsonl(export_memfile(file, {"-e", "auto", "-fjsonl"}));
    ASSERT_EQ(lines.size(), c.texts.size());
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(lines[i]["value"], c.texts[i].utf8);
      EXPECT_EQ(lines[i]["encoding"], c.page);
    }
    // csv has no field for it, but decodes alike.
    std::string csv = export_memfile(file, {"-eauto", "-fcsv"});
    EXPECT_NE(csv.find(c.texts[0].utf8), std::string::npos) << csv;
  }
}

// Without auto nothing new is written: the page is the one given.
TEST(AutoEncoding, AGivenPageAddsNoField) {
  json doc = json::parse(export_memfile(file_of(page_cases()[3]), {"-e", "CP852"}));
  EXPECT_FALSE(doc[0].contains("encoding"));
  EXPECT_EQ(doc[0]["variables"][0]["value"], page_cases()[3].texts[0].utf8);
  std::vector<json> lines = parse_jsonl(export_memfile(file_of(page_cases()[3]), {"-fjsonl"}));
  EXPECT_FALSE(lines.at(0).contains("encoding"));
}

TEST(AutoEncoding, AsciiIsCp437WithOneWarningPerFile) {
  json doc = json::parse(export_memfile(ascii_file(), {"-eauto"}, kAsciiWarning));
  EXPECT_EQ(doc[0]["encoding"], "CP437");
  EXPECT_EQ(doc[0]["variables"][0]["value"], "Juan Perez");
  std::vector<json> lines =
      parse_jsonl(export_memfile(ascii_file(), {"-eauto", "-fjsonl"}, kAsciiWarning));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["encoding"], "CP437");
}

// Every file of a run has its own guess: a Russian file in cp866, then the
// same texts in cp1251, then an ASCII one, then cp866 again.
TEST(AutoEncoding, EveryFileOfARunIsGuessedAlone) {
  TempDir dir;
  dir.put("A.MEM", file_of(page_cases()[1]));
  dir.put("B.MEM", file_of(page_cases()[2]));
  dir.put("C.MEM", ascii_file());
  dir.put("D.MEM", file_of(page_cases()[1]));
  RunResult r = run_export(dir.str(), {"-eauto", "a", "b", "c", "d"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "kalvo-export: warning: C.MEM: too little evidence to guess the code page; decoded "
            "with CP437\n");
  json doc = json::parse(r.out);
  ASSERT_EQ(doc.size(), 4u);
  const char* pages[] = {"CP866", "CP1251", "CP437", "CP866"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(doc[i]["encoding"], pages[i]) << i;
  EXPECT_EQ(doc[0]["variables"][3]["value"], "Наименование товара");
  EXPECT_EQ(doc[1]["variables"][3]["value"], "Наименование товара");
  EXPECT_EQ(doc[3]["variables"][3]["value"], "Наименование товара");
}

// A pipe is read once: its bytes are copied aside for the second read,
// and the whole file comes out decoded with its guess. With --strict too.
TEST(AutoEncoding, APipeIsGuessedThroughACopy) {
  for (bool strict : {false, true}) {
    TempDir dir;
    FifoWriter fifo((dir.path / "pipe").string(), file_of(page_cases()[2]));
    std::vector<std::string> args = {"-fjsonl", "-eauto", "pipe"};
    if (strict) args.insert(args.begin(), "--strict");
    RunResult r = run_export(dir.str(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<json> lines = parse_jsonl(r.out);
    ASSERT_EQ(lines.size(), 6u) << strict;
    EXPECT_EQ(lines[0]["value"], "Бухгалтерия");
    EXPECT_EQ(lines[5]["value"], "Дата платежа");
    EXPECT_EQ(lines[5]["encoding"], "CP1251");
  }
}

// --raw records the guessed page where it records a given one.
TEST(AutoEncoding, RawRecordsTheGuessedPage) {
  std::string file = file_of(page_cases()[0]);
  json doc = json::parse(export_memfile(file, {"-eauto", "--raw"}));
  EXPECT_EQ(doc[0]["encoding"], "CP850");
  std::vector<json> lines = parse_jsonl(export_memfile(file, {"-eauto", "--raw", "-fjsonl"}));
  ASSERT_EQ(lines.size(), 6u);
  for (const json& line : lines) EXPECT_EQ(line["encoding"], "CP850");
  std::vector<std::string> rows = split_lines(export_memfile(file, {"-eauto", "--raw", "-fcsv"}));
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_NE(rows[1].find(",CP850,"), std::string::npos) << rows[1];
}

TEST(GuessEncoding, OneLinePerFileAndStatusOneOnlyForAnUnreadableFile) {
  TempDir dir;
  const char* names[] = {"A.MEM", "B.MEM", "C.MEM", "D.MEM"};
  for (std::size_t i = 0; i < 4; ++i) dir.put(names[i], file_of(page_cases()[i]));
  dir.put("E.MEM", ascii_file());
  RunResult r = run_export(dir.str(), {"--guess-encoding", "a", "b", "c", "d", "e"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines = split_lines(r.out);
  ASSERT_EQ(lines.size(), 5u) << r.out;
  for (std::size_t i = 0; i < 4; ++i) {
    const PageCase& c = page_cases()[i];
    std::string start = std::string(names[i]) + ": " + c.page + " " + c.language + " ";
    ASSERT_EQ(lines[i].substr(0, start.size()), start) << lines[i];
    std::string margin = lines[i].substr(start.size());
    ASSERT_FALSE(margin.empty());
    EXPECT_EQ(margin.find_first_not_of("0123456789"), std::string::npos) << lines[i];
    EXPECT_GE(std::stoi(margin), 8) << lines[i];
  }
  EXPECT_EQ(lines[4], "E.MEM: CP437 (too little evidence)");
  // Nothing is exported, and a missing file is the only failure.
  r = run_export(dir.str(), {"--guess-encoding", "-fjsonl", "missing", "d"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing"), std::string::npos) << r.err;
  ASSERT_EQ(split_lines(r.out).size(), 1u) << r.out;
  EXPECT_EQ(r.out.substr(0, 16), "D.MEM: CP852 cs ");
}

}  // namespace
}  // namespace kalvo
