// What each variable becomes, read back with a JSON parser and compared
// with the stored bytes and with kalvo's listing.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_export.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;
using nlohmann::json;

// Writes the bytes as T.MEM in a fresh folder and exports them by the name t, with the caller's
// options between the format and the name. The standard error must equal err exactly, so the
// default also checks that no warning is given. EXPECT is used because gtest's ASSERT macros only
// work in functions that return void.
std::vector<json> export_jsonl(const std::string& file, std::vector<std::string> args = {},
                               const std::string& err = "") {
  TempDir dir;
  dir.put("T.MEM", file);
  args.insert(args.begin(), "--format=jsonl");
  args.push_back("t");
  RunResult r = run_export(dir.str(), args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, err);
  return parse_jsonl(r.out);
}

// Comparing bits is stricter than ==, which takes -0.0 for 0.0 and finds a NaN unequal to itself.
std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// The doubles of the listing's fixed-notation edge tables, and of its
// damaged-input tests: every one must come back with the same bits.
TEST(Export, NumbersReadBackExactly) {
  // Some entries sit at the limit of precision. Doubles near 1e15 are 0.125 apart, so 1e15 + 0.3
  // is stored as 1e15 + 0.25. At 2^80 the step is 2^28, so 2^80 + 2^28 is the very next double,
  // and one digit too few would merge the two.
  const double max = std::numeric_limits<double>::max();
  const double values[] = {0.0,
                           -0.0,
                           3.0,
                           -0.5,
                           123.45,
                           0.1,
                           1e23,
                           0.1234565,
                           0.1234564999,
                           5e-7,
                           4.9e-7,
                           -5e-7,
                           -0.0000001,
                           -1e-300,
                           1e-300,
                           0.9999995,
                           999999.9999995,
                           9.9999999999999995e22,
                           123456789012.345678,
                           1234567890123456789.0,
                           2.5,
                           1e15 + 0.3,
                           std::ldexp(1.0, 80),
                           std::ldexp(1.0, 80) + std::ldexp(1.0, 28),
                           -std::ldexp(1.0, 80),
                           max,
                           -max,
                           1e100,
                           5373485.0,
                           -1.0,
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           1.5,
                           42.0,
                           -17.25,
                           65535.0,
                           0.001,
                           1234.5678,
                           1e15,
                           -987654.321,
                           3.141592653589793};
  std::string file;
  // Every variable has the same name. Records are paired with the table by position alone, so
  // duplicates must neither be merged nor reordered. The 6 decimals must not round the value
  // either, since --round is not given.
  for (double v : values) add_numeric(file, "N", v, 20, 6);
  TempDir dir;
  dir.put("T.MEM", file);
  // Runs the program directly, not through export_jsonl(), because the loop needs the raw text of
  // each line as well as the parsed record.
  RunResult r = run_export(dir.str(), {"-f", "jsonl", "t"});
  std::vector<std::string> lines = split_lines(r.out);
  ASSERT_EQ(lines.size(), std::size(values));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The number's own text, read with from_chars, and the parser's value.
    std::size_t at = lines[i].find("\"value\":") + 8;
    // The number ends at a comma if another field follows, or at the brace if it is the last one.
    std::size_t end = lines[i].find_first_of(",}", at);
    double back = 0;
    auto [ptr, ec] = std::from_chars(lines[i].data() + at, lines[i].data() + end, back);
    ASSERT_EQ(ec, std::errc()) << lines[i];
    // from_chars stops without an error at the first character it cannot use, so 1.5x would give
    // 1.5. Only the end pointer shows that the whole field was a number.
    ASSERT_EQ(ptr, lines[i].data() + end) << lines[i];
    EXPECT_EQ(bits(back), bits(values[i])) << lines[i];
    json rec = json::parse(lines[i]);
    // The JSON parser reads a number without point or exponent as an integer, so a bare -0 would
    // come back as 0 and fail here on its sign bit.
    EXPECT_EQ(bits(rec["value"].get<double>()), bits(values[i])) << lines[i];
    EXPECT_FALSE(rec.contains("text"));
  }
}

// JSON has no literal for these values, so the value is null and a text field tells them apart.
TEST(Export, NanAndInfinitiesAreNullWithText) {
  std::string file;
  add_numeric(file, "A", std::numeric_limits<double>::quiet_NaN());
  // A NaN with its sign bit set and a payload. The text is still plain nan, with neither sign nor
  // payload.
  add_numeric(file, "B", std::bit_cast<double>(std::uint64_t{0xFFF8000000000001u}));
  add_numeric(file, "C", std::numeric_limits<double>::infinity());
  add_numeric(file, "D", -std::numeric_limits<double>::infinity());
  std::vector<json> recs = export_jsonl(file);
  ASSERT_EQ(recs.size(), 4u);
  const char* texts[] = {"nan", "nan", "inf", "-inf"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(recs[i]["value"].is_null()) << recs[i];
    EXPECT_EQ(recs[i]["text"], texts[i]);
  }
  TempDir dir;
  dir.put("T.MEM", file);
  std::vector<std::string> csv = split_lines(run_export(dir.str(), {"-f", "csv", "t"}).out);
  // A header and four rows, so csv[1] is variable A. Its value column is empty, the text column
  // has nan and the julian column is empty again.
  ASSERT_EQ(csv.size(), 5u);
  EXPECT_EQ(csv[1], "T.MEM,A,N,10,2,,nan,,false");
  std::string sql = run_export(dir.str(), {"-f", "sql", "t"}).out;
  // Only D has the text -inf, so this finds its row: the special value is a quoted string, while
  // the columns before it are NULL.
  EXPECT_NE(sql.find("NULL, NULL, NULL, '-inf', NULL, FALSE);"), std::string::npos) << sql;
}

// A day from 2305508 to 5373484 gives an ISO date, and a fraction is dropped: 2451604.75 and
// 2451604 are both 2000-02-29. Other finite days keep their number in julian, except 1e100, the
// blank date, which gives a bare null. NaN and infinities go to text. The days 2305507 and 5373485
// test just outside each end.
TEST(Export, DatesKindsAndTheirFields) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double day;
    json value;
    json julian;  // null: no julian field
    json text;    // null: no text field
  } cases[] = {
      {2447893.0, "1990-01-01", nullptr, nullptr},
      {2451604.0, "2000-02-29", nullptr, nullptr},
      {2451604.75, "2000-02-29", nullptr, nullptr},  // a time of day on a leap day
      {2305508.0, "1600-03-01", nullptr, nullptr},
      {5373484.0, "9999-12-31", nullptr, nullptr},
      {1e100, nullptr, nullptr, nullptr},  // the blank date
      {2305507.0, nullptr, 2305507.0, nullptr},
      {0.0, nullptr, 0.0, nullptr},
      {-5.5, nullptr, -5.5, nullptr},
      {5373485.0, nullptr, 5373485.0, nullptr},
      {1e101, nullptr, 1e101, nullptr},
      {inf, nullptr, nullptr, "inf"},
      {-inf, nullptr, nullptr, "-inf"},
      {std::nan(""), nullptr, nullptr, "nan"},
  };
  std::string file;
  for (const auto& c : cases) add_date(file, "D", c.day);
  std::vector<json> recs = export_jsonl(file);
  ASSERT_EQ(recs.size(), std::size(cases));
  for (std::size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i]["value"], cases[i].value) << recs[i];
    // Tests for the field itself, since a julian that is present but null must fail for a blank
    // date.
    EXPECT_EQ(recs[i].contains("julian"), !cases[i].julian.is_null()) << recs[i];
    if (!cases[i].julian.is_null()) {
      EXPECT_EQ(bits(recs[i]["julian"].get<double>()), bits(cases[i].julian.get<double>()));
    }
    // A missing text field yields the default, a null json, which equals the null in the table.
    EXPECT_EQ(recs[i].value("text", json()), cases[i].text) << recs[i];
  }
}

// Odd type letters have no value and stand alone; a value cut short by the
// end of the file is kept, marked cut; a cut header is no variable.
TEST(Export, OddTypesAndCutValues) {
  const struct {
    const char* what;
    std::string file;
    json last;  // the last record's value
    std::size_t count;
  } cases[] = {
      {"cut text keeps its part",
       [] {
         std::string f;
         add_logical(f, "L", 0);
         add_character(f, "C", "partial text", 30);
         // The text has 30 bytes of room, so dropping 20 leaves 10: "partial te". The complete
         // logical before it shows that only the last record is marked cut.
         f.resize(f.size() - 20);
         return f;
       }(),
       "partial te", 2},
      {"cut number",
       [] {
         std::string f;
         add_numeric(f, "N", 1.0);
         f.resize(f.size() - 3);
         return f;
       }(),
       nullptr, 1},
      {"cut logical",
       [] {
         std::string f;
         // A header and nothing more: the value's single byte is missing altogether, where the
         // other cases lose only part of theirs.
         add_header(f, "L", 'L' | 0x80, 1, 0);
         return f;
       }(),
       nullptr, 1},
      {"cut date",
       [] {
         std::string f;
         add_date(f, "D", 2447893.0);
         f.resize(f.size() - 1);
         return f;
       }(),
       nullptr, 1},
  };
  for (const auto& c : cases) {
    std::vector<json> recs = export_jsonl(c.file);
    ASSERT_EQ(recs.size(), c.count) << c.what;
    EXPECT_EQ(recs.back()["value"], c.last) << c.what;
    // A record without the field reads as false here, so cut must be present and true.
    EXPECT_EQ(recs.back().value("cut", false), true) << c.what;
    if (c.count > 1) {
      EXPECT_FALSE(recs[0].contains("cut")) << c.what;
    }
  }

  std::string f;
  add_header(f, "ODD", 'X', 7, 3);
  // A type byte of zero gives an empty type string. It draws no second warning: the expected
  // standard error names variable 1 alone.
  add_header(f, "NUL", 0, 1, 2);
  // Any byte but zero counts as true, not just 1.
  add_logical(f, "L", 0xFE);
  add_logical(f, "Z", 0);
  f += std::string(31, 'x');  // a cut header: the end of the file
  std::vector<json> recs =
      export_jsonl(f, {},
                   "kalvo-export: warning: T.MEM: variable 1 at byte 0 has the type letter 'X'; "
                   "what follows may not be variables\n");
  // The 31 trailing bytes are one short of a 32-byte header, so they add neither a fifth record
  // nor a warning.
  ASSERT_EQ(recs.size(), 4u);
  // Compares the whole object, which also proves that no text, julian or cut field is there.
  EXPECT_EQ(recs[0], json::parse(R"({"file":"T.MEM","name":"ODD","type":"X","width":7,)"
                                 R"("decimals":3,"value":null})"));
  EXPECT_EQ(recs[1]["type"], "");
  EXPECT_TRUE(recs[1]["value"].is_null());
  EXPECT_EQ(recs[2]["value"], true);
  EXPECT_EQ(recs[3]["value"], false);
}

// The same bytes serve as name and value, so both must go through the chosen code page. A byte the
// page leaves undefined becomes U+FFFD, while ISO-8859-1 maps 0x80 to the control character
// U+0080, two bytes in UTF-8.
TEST(Export, CodePagesGiveTheirCharacters) {
  const struct {
    const char* page;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"CP437", "\xda\xc4\xbf\xb3\xd9\xc4\xc0\xb3", "┌─┐│┘─└│"},
      {"CP437", "\xc9\xcd\xbb\xba\xbc\xcd\xc8\xba", "╔═╗║╝═╚║"},
      {"CP850", "Espa\xa4ol \x9b", "Español ø"},
      {"CP852", "\xa5\x9b\xd5", "ąŤŇ"},
      {"CP866", "\x8f\xe0\xa8\xa2\xa5\xe2", "Привет"},
      {"CP1251", "\xcf\xf0\xe8\xe2\xe5\xf2", "Привет"},
      {"CP1252", "\x80 \x81", "€ \xef\xbf\xbd"},  // 0x81 is undefined
      {"ISO-8859-1", "\xe9\x80", "é\xc2\x80"},
  };
  for (const auto& c : cases) {
    std::string file;
    add_character(file, c.bytes, c.bytes, 20);  // the name too: at most 11 bytes
    std::vector<json> recs = export_jsonl(file, {std::string("--encoding=") + c.page});
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]["value"], c.utf8) << c.page;
    EXPECT_EQ(recs[0]["name"], c.utf8) << c.page;
  }
}

// Random files: every variable in file order, with the name, type, width
// and decimals of kalvo's listing, and each value as stored.
TEST(Export, RandomFilesAgreeWithTheListing) {
  // The fixed seed makes a failure repeatable. Plain remainders are used because the standard's
  // distributions may give different numbers in each library.
  std::mt19937_64 rng(77);
  const std::string name_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  for (int round = 0; round < 30; ++round) {
    std::string file;
    std::vector<std::string> texts;  // C values, as ISO-8859-1 UTF-8
    std::vector<double> numbers;
    std::size_t count = 1 + rng() % 300;
    for (std::size_t i = 0; i < count; ++i) {
      std::string name;
      for (std::size_t k = 1 + rng() % 11; k > 0; --k)
        name += name_chars[rng() % name_chars.size()];
      // The flag is not recorded in the expected values, so the export must give the same result
      // with it or without it.
      auto flag = static_cast<std::uint8_t>(rng() & 1 ? 0x80 : 0);
      switch (rng() % 4) {
        case 0: {
          std::string text;
          // Now and then longer than the room of one record.
          std::size_t length = rng() % 8 == 0 ? 1000 + rng() % 3000 : rng() % 40;
          for (std::size_t k = length; k > 0; --k) {
            // Bytes run from 1 to 255, so no zero falls inside the text. Line breaks are skipped
            // because they would split a listing line and upset the line count checked below.
            auto b = static_cast<unsigned char>(1 + rng() % 255);
            if (b != '\n' && b != '\r') text += static_cast<char>(b);
          }
          // One byte for the terminator and up to 299 to spare. The largest sum is 3999 + 1 + 299
          // = 4299, well within 16 bits.
          auto stored = static_cast<std::uint16_t>(text.size() + 1 + rng() % 300);
          add_character(file, name, text, stored, flag);
          std::string utf8;
          for (unsigned char b : text) {
            if (b < 0x80) {
              utf8 += static_cast<char>(b);
            } else {
              // In ISO-8859-1 the byte is the code point, and two UTF-8 bytes hold it: 0xE9
              // becomes 0xC3 0xA9.
              utf8 += static_cast<char>(0xC0 | (b >> 6));
              utf8 += static_cast<char>(0x80 | (b & 0x3F));
            }
          }
          texts.push_back(utf8);
          break;
        }
        case 1: {
          double d = std::bit_cast<double>(rng());
          // Random bits can form a NaN or an infinity, whose value would be null. These are
          // replaced by a number from 0 to 999.99 before it is stored and recorded.
          if (!std::isfinite(d)) d = static_cast<double>(rng() % 100000) / 100;
          add_numeric(file, name, d, static_cast<std::uint8_t>(rng()),
                      static_cast<std::uint8_t>(rng()), flag);
          numbers.push_back(d);
          break;
        }
        case 2:
          // Days run from 2300000 to 5399999, past both ends of the range that has calendar dates,
          // so some records get a julian field instead.
          add_date(file, name, 2300000.0 + static_cast<double>(rng() % 3100000), flag);
          break;
        default:
          add_logical(file, name, static_cast<std::uint8_t>(rng() % 3), flag);
          break;
      }
    }
    TempDir dir;
    dir.put("R.MEM", file);
    RunResult listing = run_kalvo(dir.str(), {"r"});
    RunResult exported = run_export(dir.str(), {"-f", "jsonl", "-e", "ISO-8859-1", "r"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::vector<std::string> lines = split_lines(listing.out);
    std::vector<json> recs = parse_jsonl(exported.out);
    // One title line and one line per variable. These checks must stop the test, as the loop below
    // indexes both lists by count.
    ASSERT_EQ(lines.size(), count + 1);
    ASSERT_EQ(lines[0], "** R.MEM **");
    ASSERT_EQ(recs.size(), count);
    // Each list holds the values of one type only, so its index moves on only when a variable of
    // that type comes up.
    std::size_t text_i = 0, number_i = 0;
    for (std::size_t i = 0; i < count; ++i) {
      // The listing's columns: name, type, width, decimals, then the value.
      std::istringstream columns(lines[i + 1]);
      std::string name, type;
      int width, decimals;
      // Splitting on blanks works because the generated names contain none. The value is left
      // unread, as it is checked against the stored data instead.
      columns >> name >> type >> width >> decimals;
      const json& r = recs[i];
      EXPECT_EQ(r["file"], "R.MEM");
      EXPECT_EQ(r["name"], name) << lines[i + 1];
      EXPECT_EQ(r["type"], type) << lines[i + 1];
      EXPECT_EQ(r["width"], width) << lines[i + 1];
      EXPECT_EQ(r["decimals"], decimals) << lines[i + 1];
      if (type == "C") {
        EXPECT_EQ(r["value"], texts[text_i++]) << lines[i + 1];
      } else if (type == "N") {
        EXPECT_EQ(bits(r["value"].get<double>()), bits(numbers[number_i++]));
      } else {
        // Logicals and dates are checked by kind only, since their stored values were not
        // recorded.
        EXPECT_TRUE(type == "L" ? r["value"].is_boolean()
                                : r["value"].is_string() || r.contains("julian"));
      }
    }
  }
}

// Titles of any length, with bytes that each format must escape: the
// record prefix is copied one way when short and another when long.
TEST(Export, TitlesOfAnyLengthAreEscaped) {
  for (std::size_t length : {1, 40, 60, 200}) {
    TempDir dir;
    // The quotes and the comma need escaping in CSV, and the quotes in JSON too. The longest
    // folder name is 8 + 200 = 208 bytes, under the usual limit of 255 for one name.
    std::string folder = "a \"q\", b" + std::string(length, 'x');
    std::string file;
    add_numeric(file, "N", 2.5);
    add_logical(file, "L", 1);
    dir.put(folder + "/V.MEM", file);
    std::string title = folder + "/V.MEM";  // the path opened: V.MEM found for v
    RunResult r = run_export(dir.str(), {"-f", "jsonl", folder + "/v"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<json> recs = parse_jsonl(r.out);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]["file"], title);
    EXPECT_EQ(recs[1]["value"], true);
    // With no format option the output is one JSON document: an array of files, each with its
    // variables.
    json doc = parse_json(run_export(dir.str(), {folder + "/v"}).out);
    EXPECT_EQ(doc[0]["file"], title);
    EXPECT_EQ(doc[0]["variables"].size(), 2u);
    std::vector<std::string> csv =
        split_lines(run_export(dir.str(), {"-f", "csv", folder + "/v"}).out);
    ASSERT_EQ(csv.size(), 3u);
    std::string quoted = "\"";
    // CSV doubles each quote inside a quoted field, so "q" becomes ""q"". The closing quote is
    // added in the comparison below.
    for (char c : title) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    EXPECT_EQ(csv[2], quoted + "\",L,L,1,0,true,,,false");
  }
}

TEST(Export, StandardInputIsTitledDash) {
  TempDir dir;
  RunResult r = run_export(dir.str(), {"-"});  // standard input is empty here
  EXPECT_EQ(r.status, 0);
  json doc = parse_json(r.out);
  // An empty input still gets its entry, with an empty list of variables.
  EXPECT_EQ(doc, json::parse(R"([{"file":"-","variables":[]}])"));
}

}  // namespace
}  // namespace kalvo
