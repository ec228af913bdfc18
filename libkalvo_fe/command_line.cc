/*
 * Cuts a raw command string into words in one pass, and separately strips a leading program name,
 * leaving the blanks after it for the splitter to skip.
 */
#include "libkalvo_fe/command_line.h"

namespace kalvo {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<Word> split_command_line(std::string_view raw) {
  // The explicit length 2 keeps the NUL in the search set; a plain literal would end before it.
  std::size_t end = raw.find_first_of(std::string_view("\r\0", 2));
  if (end != std::string_view::npos) raw = raw.substr(0, end);

  std::vector<Word> words;
  std::size_t i = 0;
  for (;;) {
    while (i < raw.size() && is_blank(raw[i])) ++i;
    if (i == raw.size()) break;
    Word w;
    bool in_quotes = false;
    while (i < raw.size() && (in_quotes || !is_blank(raw[i]))) {
      char c = raw[i];
      if (c == '\\') {
        std::size_t n = 0;
        while (i < raw.size() && raw[i] == '\\') ++n, ++i;
        if (i < raw.size() && raw[i] == '"') {
          w.text.append(n / 2, '\\');
          if (n % 2 == 1) {
            w.text += '"';
            ++i;
          }
          // An even run leaves the quote to be read as a quote below.
        } else {
          w.text.append(n, '\\');
        }
      } else if (c == '"') {
        in_quotes = !in_quotes;
        // Set on the opening quote, not on text, so a bare pair of quotes still yields an empty
        // word marked quoted.
        if (in_quotes) w.quoted = true;
        ++i;
      } else {
        w.text += c;
        ++i;
      }
    }
    words.push_back(std::move(w));
  }
  return words;
}

std::string_view after_program_name(std::string_view raw) {
  std::size_t i = 0;
  if (!raw.empty() && raw[0] == '"') {
    std::size_t close = raw.find('"', 1);
    // An unclosed quote makes the whole string the name, so nothing is left.
    i = close == std::string_view::npos ? raw.size() : close + 1;
  } else {
    while (i < raw.size() && !is_blank(raw[i])) ++i;
  }
  return raw.substr(i);
}

}  // namespace kalvo
