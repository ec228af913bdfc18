// -e auto: the code pages that the export recorded (--raw in every format,
// json and jsonl of its own -e auto); an input that records none is a
// usage error, and nothing is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memfile_builder.h"
#include "page_samples.h"
#include "run_import.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

// Russian in cp866 and Czech in cp852.
std::string russian_cp866() { return file_of(page_cases()[1]); }
std::string czech_cp852() { return file_of(page_cases()[3]); }

const char* const kFormats[] = {"json", "jsonl", "csv"};

TEST(ImportAuto, RawInputComesBackInEachFilesRecordedPage) {
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    TempDir dir;
    dir.put("RU.MEM", russian_cp866());
    dir.put("CS.MEM", czech_cp852());
    RunResult e =
        run_export(dir.str(), {"-eauto", "--raw", std::string("-f") + format, "ru", "cs"});
    ASSERT_EQ(e.status, 0) << e.err;
    dir.put("in", e.out);
    dir.mkdir("out");
    for (const char* option : {"-eauto", "--encoding=AUTO"}) {
      RunResult r = run_import(dir.str(), {option, "-d", "out", "in"});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(read_bytes(dir.str() + "/out/RU.MEM"), russian_cp866());
      EXPECT_EQ(read_bytes(dir.str() + "/out/CS.MEM"), czech_cp852());
    }
  }
}

// Without --raw, the json and jsonl of -e auto name the page too: the texts
// are encoded back to it.
TEST(ImportAuto, AutoExportsOfJsonAndJsonlNameTheirPages) {
  for (const char* format : {"json", "jsonl"}) {
    SCOPED_TRACE(format);
    TempDir dir;
    dir.put("RU.MEM", russian_cp866());
    RunResult e = run_export(dir.str(), {"-eauto", std::string("-f") + format, "ru"});
    ASSERT_EQ(e.status, 0) << e.err;
    dir.put("in", e.out);
    RunResult r = run_import(dir.str(), {"-e", "auto", "-o", "BACK.MEM", "in"});
    ASSERT_EQ(r.status, 0) << r.err;
    e = run_export(dir.str(), {"-ecp866", "-fjsonl", "back"});
    EXPECT_NE(e.out.find("\"value\":\"Бухгалтерия\""), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("\"value\":\"Сумма оплаты\""), std::string::npos) << e.out;
  }
}

TEST(ImportAuto, AnInputThatRecordsNoPageIsAUsageError) {
  const char kProblem[] =
      "kalvo-import: -e auto takes the code pages that kalvo-export records (--raw, or json and "
      "jsonl of -e auto), and the input names none\n";
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    TempDir dir;
    std::string ascii;
    add_character(ascii, "NAME", "Juan", 5);
    add_numeric(ascii, "TOTAL", 3, 10, 0);
    dir.put("T.MEM", ascii);
    RunResult e = run_export(dir.str(), {std::string("-f") + format, "t"});
    ASSERT_EQ(e.status, 0) << e.err;
    dir.put("in", e.out);
    RunResult r = run_import(dir.str(), {"-eauto", "-o", "OUT.MEM", "in"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, kProblem);
    EXPECT_EQ(read_bytes(dir.str() + "/OUT.MEM"), "<none>");
    // The same input imports without -e auto.
    r = run_import(dir.str(), {"-o", "OUT.MEM", "in"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listing_body(dir.str(), "OUT.MEM"), listing_body(dir.str(), "T.MEM"));
  }
  // Texts that CP437 cannot take: the encoder's problem, then the usage one.
  TempDir dir;
  dir.put("RU.MEM", russian_cp866());
  RunResult e = run_export(dir.str(), {"-ecp866", "-fcsv", "ru"});
  dir.put("in", e.out);
  RunResult r = run_import(dir.str(), {"-eauto", "-o", "OUT.MEM", "in"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("is not in code page CP437\n" + std::string(kProblem)), std::string::npos)
      << r.err;
  EXPECT_EQ(read_bytes(dir.str() + "/OUT.MEM"), "<none>");
}

}  // namespace
}  // namespace kalvo
