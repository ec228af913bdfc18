/*
 * Delimits JSON values in a refillable buffer and keeps line and column in step with in.begin.
 * json_peek brings the cursor to a value's first byte, json_extent measures the value without
 * taking it, and json_take moves past it. Lengths are offsets from in.begin, turned into addresses
 * afresh, because a refill may move the bytes. Only quotes, escapes and nesting are followed;
 * other syntax is left to the parser.
 */
#include "json_scan.h"

namespace kalvo {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A byte that ends a bare word or number.
bool ends_word(char c) { return is_space(c) || c == ',' || c == ']' || c == '}' || c == ':'; }

// More bytes after the len already in the buffer: false at the end, after
// a failed read, or when the value fills the whole buffer (*full).
bool read_on(InputBuffer& in, std::size_t len, bool& full) {
  full = false;
  if (in.eof || in.error != 0) return false;
  // A value starting at the front of a full buffer leaves no room to gain; with begin above 0, a
  // refill is still tried.
  if (in.begin == 0 && len >= kInputBufferSize) {
    full = true;
    return false;
  }
  input_fill(in);
  return in.end - in.begin > len;
}

}  // namespace

int json_peek(JsonCursor& c) {
  InputBuffer& in = c.in;
  for (;;) {
    while (in.begin < in.end && is_space(in.data[in.begin])) json_take(c, 1);
    if (in.begin < in.end) return static_cast<unsigned char>(in.data[in.begin]);
    if (in.eof || in.error != 0) return -1;
    input_fill(in);
  }
}

void json_take(JsonCursor& c, std::size_t n) {
  const char* p = c.in.data + c.in.begin;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == '\n') {
      ++c.line;
      c.column = 1;
    } else {
      ++c.column;
    }
  }
  c.in.begin += n;
}

std::string json_extent(JsonCursor& c, std::size_t& len) {
  InputBuffer& in = c.in;
  std::size_t depth = 0;
  bool in_string = false, escaped = false;
  // Reads in.begin at once, so a byte must be there, as after a json_peek that did not return -1.
  bool word = in.data[in.begin] != '"' && in.data[in.begin] != '{' && in.data[in.begin] != '[';
  for (len = 0;; ++len) {
    bool full = false;
    if (in.begin + len == in.end && !read_on(in, len, full)) {
      if (in.error != 0) return input_failure(in);
      if (word) return "";
      if (full) return "a value longer than " + std::to_string(kInputBufferSize) + " bytes";
      return "the input ends inside a value";
    }
    char ch = in.data[in.begin + len];
    if (word) {
      if (ends_word(ch)) return "";
    } else if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (ch == '\\') {
        escaped = true;
      } else if (ch == '"') {
        in_string = false;
        if (depth == 0) {
          ++len;
          return "";
        }
      }
    } else if (ch == '"') {
      in_string = true;
    } else if (ch == '{' || ch == '[') {
      ++depth;
    } else if (ch == '}' || ch == ']') {
      // The value opened with a bracket, so depth is at least 1 here and cannot wrap. Bracket
      // kinds are not compared. {"a":"}"} gives 9: the quoted brace is skipped as string content.
      if (--depth == 0) {
        ++len;
        return "";
      }
    }
  }
}

std::string json_place_at(const JsonCursor& c, std::size_t offset) {
  std::size_t line = c.line, column = c.column;
  const char* p = c.in.data + c.in.begin;
  // Stops at in.end, so an offset past the buffered bytes gives the place just after them.
  for (std::size_t i = 0; i < offset && c.in.begin + i < c.in.end; ++i) {
    if (p[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return c.in.name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

}  // namespace kalvo
