// Texts through the escape tables: the quick copy of plain words gives the
// same bytes as the table byte by byte, the quick test for CSV quoting the
// same answer, and what JSON gets parses back to the texts' characters.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "libkalvo_fe/code_page.h"
#include "writer.h"

namespace kalvo {
namespace {

// Byte by byte through the table: what put_escaped must give.
std::string by_table(const EscapeTable& t, const std::string& s) {
  std::string out;
  for (unsigned char b : s) out.append(t.bytes[b], t.len[b]);
  return out;
}

std::string escaped(const EscapeTable& t, const std::string& s) {
  std::string room(8 * s.size() + 8, '\0');
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  char* end = put_escaped(room.data(), t, bytes, s.size());
  return room.substr(0, static_cast<std::size_t>(end - room.data()));
}

std::string utf8_of(const CodePage& page, const std::string& s) {
  std::string out;
  for (unsigned char b : s) {
    char buf[4];
    out.append(buf, put_utf8(buf, page.point[b]));
  }
  return out;
}

// A code page whose ASCII half is not all ASCII, as some are: too many
// such bytes for the quick test, or just a few.
CodePage odd_page(int changed) {
  CodePage p;
  for (int b = 0; b < 256; ++b) p.point[b] = static_cast<char32_t>(b);
  for (int i = 0; i < changed; ++i) p.point['a' + 3 * i] = 0x0400 + i;
  return p;
}

// Random texts that mix plain runs with the bytes each format escapes, at
// every length and alignment around the 8-byte words.
std::string random_text(std::mt19937& rng) {
  static const std::string specials = std::string("\"\\',\r\n\t\x01\x1f\x7f\x80\xc4\xff", 14);
  std::string s;
  std::size_t n = rng() % 40;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned r = rng() % 16;
    if (r == 0) {
      s += specials[rng() % specials.size()];
    } else if (r == 1) {
      s += static_cast<char>(1 + rng() % 255);
    } else {
      s += static_cast<char>(0x20 + rng() % 0x5F);
    }
  }
  return s;
}

TEST(Escape, WordCopyMatchesTableForEveryFormatAndPage) {
  std::vector<CodePage> pages;
  for (const char* name : {"CP437", "ISO-8859-1", "CP1252"}) {
    CodePage p;
    ASSERT_EQ(load_code_page(name, p), "") << name;
    pages.push_back(p);
  }
  pages.push_back(odd_page(2));  // the quick test with extra special bytes
  pages.push_back(odd_page(5));  // no quick test
  std::mt19937 rng(42);
  for (Format f : {Format::kJson, Format::kCsv, Format::kSql}) {
    for (const CodePage& page : pages) {
      EscapeTable t;
      build_escape_table(t, f, page);
      for (int i = 0; i < 20000; ++i) {
        std::string s = random_text(rng);
        // From an odd address too, so that words straddle alignment.
        std::string shifted = std::string("x").append(s);
        ASSERT_EQ(escaped(t, s), by_table(t, s)) << static_cast<int>(f) << " " << s;
        ASSERT_EQ(escaped(t, shifted), by_table(t, shifted));
        if (f == Format::kCsv) {
          bool any = s.empty();
          for (unsigned char b : s) any = any || t.needs_quotes[b];
          const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
          ASSERT_EQ(field_needs_quotes(t, bytes, s.size()), any) << s;
        }
        if (f == Format::kJson) {
          nlohmann::json parsed =
              nlohmann::json::parse(std::string("\"").append(escaped(t, s)).append("\""));
          ASSERT_EQ(parsed.get<std::string>(), utf8_of(page, s)) << s;
        }
      }
    }
  }
}

// Every way of escaping, on ordinary and odd code pages.
std::vector<EscapeTable> all_tables() {
  std::vector<CodePage> pages(3);
  EXPECT_EQ(load_code_page("CP437", pages[0]), "");
  pages[1] = odd_page(2);
  pages[2] = odd_page(5);
  const Escaping ways[] = {{Format::kJson},
                           {Format::kCsv, ','},
                           {Format::kCsv, ';'},
                           {Format::kCsv, 'A'},
                           {Format::kCsv, '\t'},
                           {Format::kSql, ',', SqlDialect::kStandard},
                           {Format::kSql, ',', SqlDialect::kMysql},
                           {Format::kSql, ',', SqlDialect::kPostgresql}};
  std::vector<EscapeTable> tables;
  for (const Escaping& how : ways) {
    for (const CodePage& page : pages) {
      tables.emplace_back();
      build_escape_table(tables.back(), how, page);
    }
  }
  return tables;
}

// The word test answers exactly: true when each of the 8 bytes is in the
// ASCII range of the test and simple in the table, whatever the others.
TEST(Escape, WordTestIsExactForEveryByteInEveryPlace) {
  std::mt19937 rng(7);
  for (const EscapeTable& t : all_tables()) {
    if (!t.quick) continue;
    auto low = static_cast<unsigned>(t.quick_lows & 0xFF);
    auto passes = [&](unsigned b) { return b >= low && b < 0x7F && t.simple[b]; };
    ASSERT_TRUE(passes(t.quick_fill & 0xFF));
    ASSERT_TRUE(all_plain(t, t.quick_fill));
    for (unsigned b = 0; b < 256; ++b) {
      for (int at = 0; at < 8; ++at) {
        std::uint64_t w = (t.quick_fill & ~(std::uint64_t{0xFF} << (8 * at))) | std::uint64_t{b}
                                                                                    << (8 * at);
        ASSERT_EQ(all_plain(t, w), passes(b)) << b << " at " << at;
      }
    }
    for (int i = 0; i < 20000; ++i) {
      std::uint64_t w = 0;
      bool all = true;
      for (int at = 0; at < 8; ++at) {
        unsigned b = rng() % 4 == 0 ? rng() % 256 : 0x20 + rng() % 0x5F;
        all = all && passes(b);
        w |= std::uint64_t{b} << (8 * at);
      }
      ASSERT_EQ(all_plain(t, w), all) << std::hex << w;
    }
  }
}

// A name is simple when its own bytes are, of every length up to the
// field's 11: the bytes after it in the field do not count.
TEST(Escape, NameTestLooksAtTheNameOnly) {
  std::mt19937 rng(11);
  static const std::string odd = std::string("\"\\',;A\t\r\n\x01\x7f\x80\xc4\xff", 15);
  for (const EscapeTable& t : all_tables()) {
    for (int i = 0; i < 20000; ++i) {
      unsigned char field[KALVO_NAME_MAX];
      for (unsigned char& b : field) {
        b = static_cast<unsigned char>(rng() % 5 == 0 ? odd[rng() % odd.size()] : 'A' + rng() % 26);
      }
      std::size_t n = rng() % (KALVO_NAME_MAX + 1);
      bool simple = true;
      for (std::size_t k = 0; k < n; ++k) simple = simple && t.simple[field[k]];
      ASSERT_EQ(name_is_simple(t, field, n), simple) << n;
    }
  }
}

TEST(Escape, EachFormatEscapesItsOwnBytes) {
  CodePage page;
  ASSERT_EQ(load_code_page("CP437", page), "");
  EscapeTable json, csv, sql;
  build_escape_table(json, Format::kJson, page);
  build_escape_table(csv, Format::kCsv, page);
  build_escape_table(sql, Format::kSql, page);
  const std::string s = "a\"b\\c'd\x01\n\x7f\xc4 plain words here";
  EXPECT_EQ(escaped(json, s), "a\\\"b\\\\c'd\\u0001\\n\x7f\xe2\x94\x80 plain words here");
  EXPECT_EQ(escaped(csv, s), "a\"\"b\\c'd\x01\n\x7f\xe2\x94\x80 plain words here");
  EXPECT_EQ(escaped(sql, s), "a\"b\\c''d\x01\n\x7f\xe2\x94\x80 plain words here");
}

// File titles are bytes from the file system: valid UTF-8 passes as it is,
// and each byte of anything else becomes U+FFFD, so that no title makes the
// output invalid.
TEST(Escape, TitlesBecomeValidUtf8) {
  const std::string r = "\xef\xbf\xbd";  // U+FFFD
  const struct {
    std::string in, out;
  } cases[] = {
      {"PLAIN.MEM", "PLAIN.MEM"},
      {"\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80"},
      {"\xe9T", r + "T"},                   // a CP850 byte on its own
      {"A\xc3", "A" + r},                   // cut at the end: two bytes
      {"A\xe2\x94", "A" + r + r},           // three
      {"A\xf0\x9f\x98", "A" + r + r + r},   // four
      {"\x80X", r + "X"},                   // a lone continuation byte
      {"\xc0\xaf", r + r},                  // overlong
      {"\xe0\x80\xaf", r + r + r},          // overlong, three bytes
      {"\xed\xa0\x80", r + r + r},          // a surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xf5\x80", r + r},
      {"\xe2\x28\xa1", r + "(" + r},  // a bad second byte
  };
  for (const auto& c : cases) {
    // Continuation bytes lie beyond the end, which a sequence cut by the
    // end must not take.
    std::string padded = c.in + "\x80\x80\x80";
    std::string_view view(padded.data(), c.in.size());
    EXPECT_EQ(valid_utf8(view), c.out) << c.in;
  }
}

}  // namespace
}  // namespace kalvo
