// The guess of a file's code page from its texts' stored bytes. Every page
// and language that it serves (a pair, code_pages/code_page_tables.h) keeps a cost:
// the sum, over the adjacent bytes of every text that has a byte above 127,
// of how unlikely the two characters that the page decodes are to stand
// side by side in the language, in half bits. Two ASCII bytes cost the same
// in every page of a language, and are added up per language. ASCII texts
// read alike in every page, but tell which language of the Latin script the
// file is in: they count among those languages, and add to every other
// language the least that they add to one of those. The
// cheapest pair wins; the margin is its lead over the cheapest pair of a
// page that decodes the bytes seen differently.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

#include "code_pages/code_page_tables.h"
#include "kalvo.h"

using namespace kalvo;

struct kalvo_guess {
  int64_t cost[kGuessPairs];
  int64_t ascii_cost[kGuessLanguages];  // of the pairs of ASCII bytes in other texts
  int64_t plain_cost[kGuessLanguages];  // of the ASCII texts
  uint32_t seen[4];                     // the bytes above 127 met so far, bit b % 32 of word b / 32
};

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
constexpr int kBesideLetter = 46;
constexpr int kBesideOdd =
    48;  // beside a symbol, a letter of no alphabet, or a block beside a letter
// A lower-case letter followed by an upper-case one, as a page that is not
// the file's often decodes.
constexpr int kCaseChange = 16;

constexpr int kSymbol = 1;
constexpr int kForeign = 2;

int value(const char* table, int i) { return static_cast<unsigned char>(table[i]) - kTableOffset; }

bool is_letter(int c) { return c >= kForeign && c < kFirstBox; }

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

// The cost of classes a and b side by side when one is a box-drawing
// piece; spaced tells whether the other character is a space (or the start
// or end of the text).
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
  if (other == kSymbol || other == kForeign || e[0] == 'b') return kBesideOdd;
  return kBesideLetter;
}

bool is_upper(const CodePage& page, unsigned char byte) {
  if (byte < 128) return byte >= 'A' && byte <= 'Z';
  unsigned b = byte - 128u;
  return (page.upper[b / 32] >> (b % 32)) & 1u;
}

int class_of(const GuessPair& pair, const GuessLanguage& lang, unsigned char byte) {
  return byte < 128 ? value(lang.ascii, byte) : value(pair.classes, byte - 128);
}

int bigram_cost(const CodePage& page, const GuessLanguage& lang, int ca, int cb, unsigned char a,
                unsigned char b) {
  int cost = ca < kFirstBox && cb < kFirstBox ? value(lang.costs, ca * lang.classes + cb)
                                              : frame_cost(ca, cb, (ca < kFirstBox ? a : b) == ' ');
  if (is_letter(ca) && is_letter(cb) && !is_upper(page, a) && is_upper(page, b)) {
    cost += kCaseChange;
  }
  return cost;
}

bool is_latin(int l) { return value(guess_languages[l].ascii, 'e') != kForeign; }

bool is_ascii_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Adds the cost of ASCII bytes a and b side by side to each language's (to
// those of the Latin script only, when latin_only). A change of case costs
// the same in every language here, and is left out.
void add_ascii_bigram(int64_t* costs, unsigned char a, unsigned char b, bool latin_only) {
  if (!is_ascii_letter(a) && !is_ascii_letter(b)) return;  // boundaries: nothing
  for (int l = 0; l < kGuessLanguages; ++l) {
    const GuessLanguage& lang = guess_languages[l];
    if (latin_only && !is_latin(l)) continue;
    costs[l] += value(lang.costs, value(lang.ascii, a) * lang.classes + value(lang.ascii, b));
  }
}

// Adds to every pair's cost that of bytes a and b side by side.
void add_bigram(kalvo_guess* g, unsigned char a, unsigned char b) {
  if (((a | b) & 0x80) == 0) return add_ascii_bigram(g->ascii_cost, a, b, false);
  for (int p = 0; p < kGuessPairs; ++p) {
    const GuessPair& pair = guess_pairs[p];
    const GuessLanguage& lang = guess_languages[pair.language];
    g->cost[p] += bigram_cost(code_pages[pair.page], lang, class_of(pair, lang, a),
                              class_of(pair, lang, b), a, b);
  }
}

// The cost of every pair for the texts added so far.
void totals(const kalvo_guess* g, int64_t* total) {
  int64_t least = INT64_MAX;  // of the ASCII texts, in a language of the Latin script
  for (int l = 0; l < kGuessLanguages; ++l) {
    if (is_latin(l) && g->plain_cost[l] < least) least = g->plain_cost[l];
  }
  for (int p = 0; p < kGuessPairs; ++p) {
    int l = guess_pairs[p].language;
    total[p] = g->cost[p] + g->ascii_cost[l] + (is_latin(l) ? g->plain_cost[l] : least);
  }
}

// Whether each page decodes every byte seen as page x does.
void alike(const kalvo_guess* g, int x, bool* same) {
  for (int y = 0; y < kCodePages; ++y) {
    same[y] = true;
    for (int b = 0; b < 128 && same[y]; ++b) {
      bool seen = (g->seen[b / 32] >> (b % 32)) & 1u;
      if (seen && code_pages[x].chars[b] != code_pages[y].chars[b]) same[y] = false;
    }
  }
}

}  // namespace

extern "C" {

int kalvo_guess_new(kalvo_guess** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  *out = new (std::nothrow) kalvo_guess;
  if (*out == nullptr) return KALVO_ERR_NOMEM;
  kalvo_guess_reset(*out);
  return KALVO_OK;
}

void kalvo_guess_reset(kalvo_guess* g) {
  if (g != nullptr) std::memset(g, 0, sizeof *g);
}

void kalvo_guess_free(kalvo_guess* g) { delete g; }

int kalvo_guess_add(kalvo_guess* g, const void* bytes, size_t len) {
  if (g == nullptr || (bytes == nullptr && len > 0)) return KALVO_ERR_ARGUMENT;
  const auto* s = static_cast<const unsigned char*>(bytes);
  size_t i = 0;
  while (i < len && s[i] < 128) ++i;
  bool plain = i == len;  // ASCII only: it tells only the language
  // Each text stands between boundaries, as a space would.
  unsigned char prev = ' ';
  for (i = 0; i <= len; ++i) {
    unsigned char c = i == len ? ' ' : s[i];
    if (plain) {
      add_ascii_bigram(g->plain_cost, prev, c, true);
    } else {
      add_bigram(g, prev, c);
      if (c & 0x80) g->seen[(c - 128) / 32] |= 1u << ((c - 128) % 32);
    }
    prev = c;
  }
  return KALVO_OK;
}

int kalvo_guess_result(const kalvo_guess* g, const char** page, const char** language,
                       int* margin) {
  if (page != nullptr) *page = code_pages[0].name;
  if (language != nullptr) *language = "";
  if (margin != nullptr) *margin = 0;
  if (g == nullptr) return KALVO_ERR_ARGUMENT;
  if ((g->seen[0] | g->seen[1] | g->seen[2] | g->seen[3]) == 0) return KALVO_GUESS_UNSURE;
  int64_t total[kGuessPairs];
  totals(g, total);
  // The cheapest pair; of two as cheap, the one whose page comes first.
  int best = 0;
  for (int p = 1; p < kGuessPairs; ++p) {
    bool cheaper = total[p] < total[best] ||
                   (total[p] == total[best] && guess_pairs[p].page < guess_pairs[best].page);
    if (cheaper) best = p;
  }
  int best_page = guess_pairs[best].page;
  bool same[kCodePages];
  alike(g, best_page, same);
  int64_t lead = -1;
  for (int p = 0; p < kGuessPairs; ++p) {
    if (same[guess_pairs[p].page]) continue;
    int64_t d = total[p] - total[best];
    if (lead < 0 || d < lead) lead = d;
  }
  // Of the pages of its family that decode the bytes seen alike, the first.
  int named = 0;
  while (!same[named] || code_pages[named].family != code_pages[best_page].family) ++named;
  if (page != nullptr) *page = code_pages[named].name;
  if (language != nullptr) *language = guess_languages[guess_pairs[best].language].code;
  if (margin != nullptr) *margin = lead < 0 || lead / 2 > 9999 ? 9999 : static_cast<int>(lead / 2);
  return KALVO_OK;
}

}  // extern "C"
