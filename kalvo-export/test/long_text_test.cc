// Texts that grow when decoded and escaped, longer than a record's room,
// the input block and the output chunk: each comes out whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "memfile_builder.h"
#include "run_export.h"
#include "temp_dir.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;
using nlohmann::json;

// CP437 bytes and their characters: box drawing (3 bytes in UTF-8), and
// bytes that JSON escapes (a control is 6 bytes, a quote 2).
struct Glyph {
  char byte;
  const char* utf8;
};
constexpr Glyph kGlyphs[] = {
    {'\xda', "┌"}, {'\xc4', "─"}, {'\xbf', "┐"}, {'\xb3', "│"}, {'\xd9', "┘"},
    {'\xc0', "└"}, {'\xc5', "┼"}, {'\xcd', "═"}, {'\xba', "║"}, {'\xc9', "╔"},
};

struct LongText {
  std::string bytes;  // as stored
  std::string utf8;   // as decoded
};

// length bytes cycling through the glyphs from start; every step-th one
// (when step is not 0) a control byte or a quote instead.
LongText long_text(std::size_t length, std::size_t start, std::size_t step) {
  LongText t;
  for (std::size_t i = 0; i < length; ++i) {
    if (step != 0 && i % step == 0) {
      bool control = i / step % 2 == 0;
      t.bytes += control ? '\x01' : '"';
      t.utf8 += control ? "\x01" : "\"";
      continue;
    }
    const Glyph& g = kGlyphs[(start + i) % std::size(kGlyphs)];
    t.bytes += g.byte;
    t.utf8 += g.utf8;
  }
  return t;
}

// Several values of about 8,000 box-drawing bytes, one of the longest
// length that crosses the 64 KiB input block and fills three output
// chunks, and short ones between them, at shifting offsets.
std::vector<LongText> make_texts() {
  std::vector<LongText> texts;
  for (std::size_t i = 0; i < 6; ++i) texts.push_back(long_text(7995 + i * 3, i, 0));
  texts.push_back(long_text(65534, 3, 0));
  texts.push_back(long_text(20000, 1, 7));  // controls and quotes among the boxes
  texts.push_back(long_text(30000, 0, 1));  // nothing but controls and quotes
  texts.push_back(long_text(1025, 2, 0));   // just over a record's room
  texts.push_back(long_text(65534, 5, 11));
  return texts;
}

std::string named(char letter, std::size_t i) {
  std::string name(1, letter);
  name += std::to_string(i);
  return name;
}

TEST(LongText, TextsThatGrowComeOutWhole) {
  std::vector<LongText> texts = make_texts();
  std::string file;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    add_character(file, named('T', i), texts[i].bytes,
                  static_cast<std::uint16_t>(texts[i].bytes.size() + 1));
    add_numeric(file, named('N', i), static_cast<double>(i));
  }
  TempDir dir;
  dir.put("LONG.MEM", file);

  RunResult jsonl = run_export(dir.str(), {"-f", "jsonl", "long"});
  ASSERT_EQ(jsonl.status, 0) << jsonl.err;
  std::vector<json> recs = parse_jsonl(jsonl.out);
  RunResult doc_run = run_export(dir.str(), {"long"});
  ASSERT_EQ(doc_run.status, 0) << doc_run.err;
  json doc = parse_json(doc_run.out);
  ASSERT_EQ(recs.size(), 2 * texts.size());
  ASSERT_EQ(doc.size(), 1u);
  ASSERT_EQ(doc[0]["variables"].size(), 2 * texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Compared by length first, so that a failure does not print 200 KB.
    std::string from_jsonl = recs[2 * i]["value"];
    std::string from_json = doc[0]["variables"][2 * i]["value"];
    EXPECT_EQ(from_jsonl.size(), texts[i].utf8.size()) << i;
    EXPECT_TRUE(from_jsonl == texts[i].utf8) << i;
    EXPECT_TRUE(from_json == texts[i].utf8) << i;
    EXPECT_EQ(recs[2 * i + 1]["value"], static_cast<double>(i)) << i;
    EXPECT_EQ(doc[0]["variables"][2 * i + 1]["name"], named('N', i)) << i;
  }
}

}  // namespace
}  // namespace kalvo
