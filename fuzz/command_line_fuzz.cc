// Splits arbitrary text as a command line, and checks properties that any
// split must have:
//  - nothing after the first CR or NUL matters, and neither do leading blanks;
//  - a word without an opening quote is not empty and holds no blank or tab;
//  - no word holds a CR or NUL;
//  - the words, each written back quoted (backslashes before a quote doubled,
//    quotes escaped), split again into the same words, every one quoted;
//  - after_program_name gives a tail of the line, cut where the rules say.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "libkalvo_fe/command_line.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view raw) {
  std::fprintf(stderr, "command_line_fuzz: %s\n  line: ", what);
  for (unsigned char c : raw) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

bool same(const std::vector<kalvo::Word>& a, const std::vector<kalvo::Word>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].text != b[i].text || a[i].quoted != b[i].quoted) return false;
  return true;
}

// The word as a quoted stretch that the splitter reads back as the word.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t n = 0;
    while (i < text.size() && text[i] == '\\') ++n, ++i;
    if (i == text.size()) {
      out.append(2 * n, '\\');  // before the closing quote
    } else if (text[i] == '"') {
      out.append(2 * n + 1, '\\');
      out += '"';
    } else {
      out.append(n, '\\');
      out += text[i];
    }
  }
  return out + "\"";
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  std::vector<kalvo::Word> words = kalvo::split_command_line(raw);

  std::size_t end = raw.find_first_of(std::string_view("\r\0", 2));
  if (end != std::string_view::npos && !same(words, kalvo::split_command_line(raw.substr(0, end))))
    fail("text after CR or NUL changed the words", raw);
  if (!same(words, kalvo::split_command_line(" \t " + std::string(raw))))
    fail("leading blanks changed the words", raw);

  std::string again;
  for (const kalvo::Word& w : words) {
    if (w.text.find_first_of(std::string_view("\r\0", 2)) != std::string::npos)
      fail("a word holds CR or NUL", raw);
    if (!w.quoted && (w.text.empty() || w.text.find_first_of(" \t") != std::string::npos))
      fail("an unquoted word is empty or holds a blank", raw);
    again += quoted(w.text) + " ";
  }
  std::vector<kalvo::Word> back = kalvo::split_command_line(again);
  if (back.size() != words.size()) fail("quoted words split into a different count", raw);
  for (std::size_t i = 0; i < back.size(); ++i)
    if (back[i].text != words[i].text || !back[i].quoted)
      fail("a quoted word came back changed", raw);

  std::string_view rest = kalvo::after_program_name(raw);
  if (rest.data() + rest.size() != raw.data() + raw.size()) fail("not a tail of the line", raw);
  std::string_view name = raw.substr(0, raw.size() - rest.size());
  if (!raw.empty() && raw[0] == '"') {
    std::size_t close = raw.find('"', 1);
    if (name.size() != (close == std::string_view::npos ? raw.size() : close + 1))
      fail("a quoted program name ends elsewhere than its closing quote", raw);
  } else {
    for (char c : name)
      if (is_blank(c)) fail("an unquoted program name holds a blank", raw);
    if (!rest.empty() && !is_blank(rest[0])) fail("an unquoted program name stops short", raw);
  }
  return 0;
}
