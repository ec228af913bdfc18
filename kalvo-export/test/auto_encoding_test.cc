// --encoding=auto and --guess-encoding: each file is decoded with the code
// page guessed from its own names and texts, which json and jsonl name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fifo_writer.h"
#include "memfile_builder.h"
#include "run_export.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;
using nlohmann::json;

struct Text {
  const char* utf8;
  const char* stored;  // in the case's page
};

struct PageCase {
  const char* page;
  const char* language;
  std::vector<Text> texts;
};

// Six short values of an application in each page.
const std::vector<PageCase>& page_cases() {
  static const std::vector<PageCase> cases = {
      {"CP850",
       "es",
       {
           {"Año contable", "\x41\xa4\x6f\x20\x63\x6f\x6e\x74\x61\x62\x6c\x65"},
           {"Dirección", "\x44\x69\x72\x65\x63\x63\x69\xa2\x6e"},
           {"CÓDIGO POSTAL", "\x43\xe0\x44\x49\x47\x4f\x20\x50\x4f\x53\x54\x41\x4c"},
           {"ÚLTIMA FACTURA", "\xe9\x4c\x54\x49\x4d\x41\x20\x46\x41\x43\x54\x55\x52\x41"},
           {"Número de factura",
            "\x4e\xa3\x6d\x65\x72\x6f\x20\x64\x65\x20\x66\x61\x63\x74\x75\x72\x61"},
           {"Ubicación del almacén",
            "\x55\x62\x69\x63\x61\x63\x69\xa2\x6e\x20\x64\x65\x6c\x20\x61\x6c\x6d\x61\x63\x82\x6e"},
       }},
      {"CP866",
       "ru",
       {
           {"Бухгалтерия", "\x81\xe3\xe5\xa3\xa0\xab\xe2\xa5\xe0\xa8\xef"},
           {"Сумма оплаты", "\x91\xe3\xac\xac\xa0\x20\xae\xaf\xab\xa0\xe2\xeb"},
           {"Поставщик", "\x8f\xae\xe1\xe2\xa0\xa2\xe9\xa8\xaa"},
           {"Наименование товара",
            "\x8d\xa0\xa8\xac\xa5\xad\xae\xa2\xa0\xad\xa8\xa5\x20\xe2\xae\xa2\xa0\xe0\xa0"},
           {"Город Москва", "\x83\xae\xe0\xae\xa4\x20\x8c\xae\xe1\xaa\xa2\xa0"},
           {"Дата платежа", "\x84\xa0\xe2\xa0\x20\xaf\xab\xa0\xe2\xa5\xa6\xa0"},
       }},
      {"CP1251",
       "ru",
       {
           {"Бухгалтерия", "\xc1\xf3\xf5\xe3\xe0\xeb\xf2\xe5\xf0\xe8\xff"},
           {"Сумма оплаты", "\xd1\xf3\xec\xec\xe0\x20\xee\xef\xeb\xe0\xf2\xfb"},
           {"Поставщик", "\xcf\xee\xf1\xf2\xe0\xe2\xf9\xe8\xea"},
           {"Наименование товара",
            "\xcd\xe0\xe8\xec\xe5\xed\xee\xe2\xe0\xed\xe8\xe5\x20\xf2\xee\xe2\xe0\xf0\xe0"},
           {"Город Москва", "\xc3\xee\xf0\xee\xe4\x20\xcc\xee\xf1\xea\xe2\xe0"},
           {"Дата платежа", "\xc4\xe0\xf2\xe0\x20\xef\xeb\xe0\xf2\xe5\xe6\xe0"},
       }},
      {"CP852",
       "cs",
       {
           {"Účetní období", "\xe9\x9f\x65\x74\x6e\xa1\x20\x6f\x62\x64\x6f\x62\xa1"},
           {"Příjmení", "\x50\xfd\xa1\x6a\x6d\x65\x6e\xa1"},
           {"Město", "\x4d\xd8\x73\x74\x6f"},
           {"Čtvrtletní přehled",
            "\xac\x74\x76\x72\x74\x6c\x65\x74\x6e\xa1\x20\x70\xfd\x65\x68\x6c\x65\x64"},
           {"Dodavatel zboží", "\x44\x6f\x64\x61\x76\x61\x74\x65\x6c\x20\x7a\x62\x6f\xa7\xa1"},
           {"Číslo faktury", "\xac\xa1\x73\x6c\x6f\x20\x66\x61\x6b\x74\x75\x72\x79"},
       }},
  };
  return cases;
}

std::string file_of(const PageCase& c) {
  std::string file;
  for (std::size_t i = 0; i < c.texts.size(); ++i) {
    std::string stored = c.texts[i].stored;
    add_character(file, numbered("V", i), stored, static_cast<std::uint16_t>(stored.size() + 1));
  }
  return file;
}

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
