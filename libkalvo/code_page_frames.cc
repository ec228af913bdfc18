// The costs of box-drawing pieces in the code-page guess.
#include "code_page_frames.h"

#include <initializer_list>

#include "code_pages/code_page_tables.h"

namespace kalvo {

namespace {

// The costs of box-drawing pieces beside each other and beside the
// characters of a language, in half bits, after what frames are made of: a
// line runs on ("════", "░░░"), a corner or tee meets a line ("╔═", "─┤"),
// a side stands by a space ("║ " or " ┌"); a corner beside a corner, a line
// or a block that ends in a space, text that touches a frame and pieces that
// do not join are what other pages' letters decode to.
constexpr int kRun = 2;
constexpr int kMeet = 6;
constexpr int kBlocks = 8;
constexpr int kOpenSide = 10;
constexpr int kLineEnd = 24;
constexpr int kCrowded = 30;
constexpr int kSameStyle = 16;
constexpr int kUnjoined = 40;
constexpr int kBesideMark = 30;  // beside a digit or a punctuation mark
constexpr int kBesideLetter = 52;
// Beside a symbol, a letter of no alphabet, or a block beside a letter.
constexpr int kBesideOdd = 54;

const char* edges(int piece) { return box_edges + 3 * (piece - kFirstBox); }

// Whether two pieces draw lines of one kind, single or double, as the
// eight pieces of a frame that an application keeps in one text do
// ("┌─┐│┘─└│"), side by side though they do not join.
bool same_style(const char* x, const char* y) {
  char style = 0;
  for (const char* e : {x, y}) {
    for (int i = 0; i < 3; ++i) {
      char c = e[i] == 'v' ? 0 : e[i];
      if (c == ' ' || c == 0) continue;
      if (style != 0 && c != style) return false;
      style = c;
    }
  }
  return true;
}

}  // namespace

int frame_cost(int a, int b, bool spaced) {
  if (a >= kFirstBox && b >= kFirstBox) {
    const char *x = edges(a), *y = edges(b);
    bool x_block = x[0] == 'b', y_block = y[0] == 'b';
    if (x_block || y_block) return x_block && y_block ? (a == b ? kRun : kBlocks) : kCrowded;
    if (x[1] != y[0] || x[1] == ' ') return same_style(x, y) ? kSameStyle : kUnjoined;
    bool x_line = x[2] == ' ', y_line = y[2] == ' ';
    if (x_line && y_line) return a == b ? kRun : kMeet;
    return x_line || y_line ? kMeet : kCrowded;
  }
  bool first = a >= kFirstBox;
  int other = first ? b : a;
  const char* e = edges(first ? a : b);
  if (other == 0 && !spaced) return kBesideMark;
  if (other == 0) return e[0] != 'b' && e[first ? 1 : 0] == ' ' ? kOpenSide : kLineEnd;
  if (other == kSymbolClass || other == kForeignClass || e[0] == 'b') return kBesideOdd;
  return kBesideLetter;
}

}  // namespace kalvo
