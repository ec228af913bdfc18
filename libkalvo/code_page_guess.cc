// The guess of a file's code page from its texts' stored bytes. Every page
// and language that it serves (a pair, code_pages/code_page_tables.h) keeps a cost:
// the sum, over the adjacent bytes of every text that has a byte above 127,
// of how unlikely the second of two characters that the page decodes is to
// follow the first in the language, and its case to follow the first's, in
// half bits. Two ASCII bytes cost the same
// in every page of a language: they are counted, and costed per language
// when the result is asked for. ASCII texts read alike in every page, but
// tell which language of the Latin script the file is in. The cheapest pair
// wins; the margin is its lead over the cheapest pair of a page that
// decodes the bytes seen differently.
#include <cstdint>
#include <cstring>
#include <new>

#include "code_page_frames.h"
#include "code_pages/code_page_tables.h"
#include "kalvo.h"

using namespace kalvo;

constexpr int kAsciiKinds = 27;

struct kalvo_guess {
  int64_t cost[kGuessPairs];  // per pair (guess_pairs), of the bytes side by side beyond ASCII
  // How often each pair of ASCII characters (a boundary or a letter a-z,
  // either case: kAsciiKinds kinds) stands side by side, in the texts with a
  // byte above 127 and in the ASCII texts; they are costed per language
  // only when a file has something to tell.
  uint64_t ascii_pairs[2][kAsciiKinds * kAsciiKinds];
  uint32_t seen[4];  // the bytes above 127 met so far, bit b % 32 of word b / 32
};

namespace {

int value(const char* table, int i) { return static_cast<unsigned char>(table[i]) - kTableOffset; }

bool is_letter(int c) { return c >= kForeignClass && c < kFirstBox; }

bool is_upper(const GuessPage& page, unsigned char byte) {
  if (byte < 128) return byte >= 'A' && byte <= 'Z';
  unsigned b = byte - 128u;
  return (page.upper[b / 32] >> (b % 32)) & 1u;
}

int class_of(const GuessPair& pair, const GuessLanguage& lang, unsigned char byte) {
  return byte < 128 ? value(lang.ascii, byte) : value(pair.classes, byte - 128);
}

int bigram_cost(const GuessPage& page, const GuessLanguage& lang, int ca, int cb, unsigned char a,
                unsigned char b) {
  int cost = ca < kFirstBox && cb < kFirstBox ? value(lang.costs, ca * lang.classes + cb)
                                              : frame_cost(ca, cb, (ca < kFirstBox ? a : b) == ' ');
  // The case of a letter after a boundary or a letter (lang.cases).
  if (is_letter(cb) && (ca == 0 || is_letter(ca))) {
    int state = ca == 0 ? 0 : is_upper(page, a) ? 2 : 1;
    cost += value(lang.cases, 2 * state + (is_upper(page, b) ? 1 : 0));
  }
  return cost;
}

// Whether language l writes with the letters a to z.
bool is_latin(int l) { return value(guess_languages[l].ascii, 'e') > kForeignClass; }

// The kind of an ASCII byte: 0 for anything but a letter, 1 to 26 for a-z
// and A-Z.
int ascii_kind(unsigned char c) {
  unsigned low = c | 0x20u;
  return low >= 'a' && low <= 'z' ? static_cast<int>(low - 'a') + 1 : 0;
}

void count_ascii_pair(uint64_t* pairs, unsigned char a, unsigned char b) {
  ++pairs[ascii_kind(a) * kAsciiKinds + ascii_kind(b)];
}

// The pairs of ASCII kinds that a count holds: their indices, n of them.
struct AsciiPairs {
  int n;
  uint16_t index[kAsciiKinds * kAsciiKinds];
};

void counted_pairs(const uint64_t* pairs, AsciiPairs* out) {
  out->n = 0;
  for (int i = 0; i < kAsciiKinds * kAsciiKinds; ++i) {
    if (pairs[i] != 0) out->index[out->n++] = static_cast<uint16_t>(i);
  }
}

// The cost in language l of the ASCII pairs counted. The case of ASCII
// letters reads alike in every page, and is left out.
int64_t ascii_cost(const uint64_t* pairs, const AsciiPairs& which, int l) {
  const GuessLanguage& lang = guess_languages[l];
  int64_t cost = 0;
  for (int k = 0; k < which.n; ++k) {
    int a = which.index[k] / kAsciiKinds, b = which.index[k] % kAsciiKinds;
    int ca = value(lang.ascii, a == 0 ? ' ' : 'a' + a - 1);
    int cb = value(lang.ascii, b == 0 ? ' ' : 'a' + b - 1);
    cost += static_cast<int64_t>(pairs[which.index[k]]) * value(lang.costs, ca * lang.classes + cb);
  }
  return cost;
}

// Adds to every pair's cost that of bytes a and b side by side.
void add_bigram(kalvo_guess* g, unsigned char a, unsigned char b) {
  if (((a | b) & 0x80) == 0) return count_ascii_pair(g->ascii_pairs[0], a, b);
  for (int p = 0; p < kGuessPairs; ++p) {
    const GuessPair& pair = guess_pairs[p];
    const GuessLanguage& lang = guess_languages[pair.language];
    g->cost[p] += bigram_cost(code_pages[pair.page], lang, class_of(pair, lang, a),
                              class_of(pair, lang, b), a, b);
  }
}

// The cost of every pair for the texts added so far. The ASCII texts count
// for the languages of the Latin script, and add to each other language
// the least that they add to one of those.
void totals(const kalvo_guess* g, int64_t* total) {
  // One list of pairs at a time: two would take the stack frame past a page.
  AsciiPairs which;
  int64_t in_texts[kGuessLanguages], plain[kGuessLanguages];
  counted_pairs(g->ascii_pairs[0], &which);
  for (int l = 0; l < kGuessLanguages; ++l) in_texts[l] = ascii_cost(g->ascii_pairs[0], which, l);
  counted_pairs(g->ascii_pairs[1], &which);
  int64_t least = INT64_MAX;
  for (int l = 0; l < kGuessLanguages; ++l) {
    plain[l] = is_latin(l) ? ascii_cost(g->ascii_pairs[1], which, l) : 0;
    if (is_latin(l) && plain[l] < least) least = plain[l];
  }
  for (int p = 0; p < kGuessPairs; ++p) {
    int l = guess_pairs[p].language;
    total[p] = g->cost[p] + in_texts[l] + (is_latin(l) ? plain[l] : least);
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
      count_ascii_pair(g->ascii_pairs[1], prev, c);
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
