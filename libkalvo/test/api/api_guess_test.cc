// The code-page guess through the public API: small files in several pages
// and languages, frames, files that tell nothing, and the margin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kalvo.h"

namespace {

struct Answer {
  int status;
  std::string page, language;
  int margin;
};

Answer guess(const std::vector<std::string>& texts) {
  kalvo_guess* g = nullptr;
  EXPECT_EQ(kalvo_guess_new(&g), KALVO_OK);
  for (const std::string& t : texts) EXPECT_EQ(kalvo_guess_add(g, t.data(), t.size()), KALVO_OK);
  const char *page = nullptr, *language = nullptr;
  Answer a;
  a.status = kalvo_guess_result(g, &page, &language, &a.margin);
  a.page = page;
  a.language = language;
  kalvo_guess_free(g);
  return a;
}

// Texts as applications stored them, and the pages that decode them right
// (the first is the one that the guess names when several decode alike).
TEST(ApiGuess, SmallFilesInTheirPages) {
  struct {
    const char* what;
    std::vector<std::string> texts;
    std::vector<std::string> pages;
    const char* language;
  } cases[] = {
      {"Spanish, upper-case accents only in cp850",
       {"DESCRIPCI\xe0N", "N\xa3mero",
        "Tel\x82"
        "fono"},
       {"CP850"},
       "es"},
      {"Spanish that cp437 and cp850 decode alike",
       {"Espa\xa4"
        "a",
        "Se\xa4or",
        "Ma\xa4"
        "ana"},
       {"CP437", "CP850"},
       "es"},
      {"German in cp437",
       {"Gr\x81\xe1"
        "e aus M\x81nchen",
        "Gr\x94\xe1"
        "e"},
       {"CP437"},
       "de"},
      {"Danish in cp865 (or cp850)",
       {"R\x9b"
        "dgr\x9b"
        "d med fl\x9b"
        "de",
        "Sm\x9brrebr\x9b"
        "d"},
       {"CP850", "CP865"},
       "da"},
      {"Czech in cp852",
       {"P\xfd\xa1li\xe7 \xa7lu\x9cou\x9fk\xec k\x85\xe5",
        "\xa3p\xd8l \xd4\xa0"
        "belsk\x82 \xa2"
        "dy"},
       {"CP852"},
       "cs"},
      {"Turkish in cp857",
       {"G\x81nayd\x8dn, nas\x8dls\x8dn\x8dz",
        "\x9e"
        "eker"},
       {"CP857"},
       "tr"},
      {"Russian in cp866",
       {"\x8f\xe0\xa8\xa2\xa5\xe2, \xac\xa8\xe0",
        "\x91\xe3\xac\xac\xa0 \xaa \xae\xaf\xab\xa0\xe2\xa5"},
       {"CP866"},
       "ru"},
      {"Greek in cp737",
       {"\x89\x98\xa2\x9e\xa3\xe2\xa8\x98 \xa1\xe6\xa9\xa3\x9c",
        "\x84\xac\xae\x98\xa8\xa0\xa9\xab\xe9"},
       {"CP737"},
       "el"},
      {"French in cp1252",
       {"Ch\xe2teau",
        "Cr\xe8me br\xfbl\xe9"
        "e",
        "O\xf9 est la gare"},
       {"CP1252"},
       "fr"},
      {"Polish in cp1250",
       {"Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1",
        "\xa3\xf3"
        "d\x9f"},
       {"CP1250"},
       "pl"},
      {"Russian in cp1251",
       {"\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0",
        "\xd1\xf3\xec\xec\xe0 \xea \xee\xef\xeb\xe0\xf2\xe5"},
       {"CP1251"},
       "ru"},
      {"Greek in cp1253",
       {"\xca\xe1\xeb\xe7\xec\xdd\xf1\xe1 \xea\xfc\xf3\xec\xe5",
        "\xc5\xf5\xf7\xe1\xf1\xe9\xf3\xf4\xfe"},
       {"CP1253"},
       "el"},
      {"Russian in KOI8-R",
       {"\xf0\xd2\xc9\xd7\xc5\xd4, \xcd\xc9\xd2",
        "\xf3\xd5\xcd\xcd\xc1 \xcb \xcf\xd0\xcc\xc1\xd4\xc5"},
       {"KOI8-R"},
       "ru"},
      {"a cp866 frame around Russian",
       {"\xda\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xbf", "\xb3 \x88\xe2\xae\xa3\xae   \xb3",
        "\xc0\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xd9"},
       {"CP866"},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Answer a = guess(c.texts);
    EXPECT_EQ(a.status, KALVO_OK);
    EXPECT_EQ(a.page, c.pages[0]);
    if (c.language != nullptr) {
      EXPECT_EQ(a.language, c.language);
    }
    EXPECT_GE(a.margin, 8);
  }
}

// "╔══════╗" and its kin, stored in cp437 or cp850: a DOS page, never
// cp1251's "ЙННННННН»" nor cp1252's "ÉÍÍÍÍÍÍ»".
TEST(ApiGuess, BoxDrawingIsEvidenceForTheDosPages) {
  std::vector<std::string> frame = {"\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xbb", "\xba MENU \xba",
                                    "\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xbc"};
  Answer a = guess(frame);
  EXPECT_EQ(a.status, KALVO_OK);
  EXPECT_EQ(a.page, "CP437");
  EXPECT_GE(a.margin, 32);
  // The top line alone, and a single-line box with a separator.
  EXPECT_EQ(guess({frame[0]}).page, "CP437");
  Answer single = guess({"\xda\xc4\xc4\xc4\xc2\xc4\xc4\xbf", "\xc3\xc4\xc4\xc4\xc5\xc4\xc4\xb4"});
  EXPECT_EQ(single.page, "CP437");
  EXPECT_GE(single.margin, 16);
  // The eight pieces of a frame as applications keep them, corners and
  // sides in turn: "┌─┐│┘─└│" and "╔═╗║╝═╚║", each a strong guess alone.
  std::string light = "\xda\xc4\xbf\xb3\xd9\xc4\xc0\xb3",
              heavy = "\xc9\xcd\xbb\xba\xbc\xcd\xc8\xba";
  for (const std::string& p : {light, heavy}) {
    Answer alone = guess({p});
    EXPECT_EQ(alone.page, "CP437");
    EXPECT_GE(alone.margin, 32);
  }
  // With colour settings beside them, whose letters read like some language
  // of another DOS page that has the same pieces: still CP437, the first.
  Answer pieces = guess({light, heavy, "gr+/,/w", "w+/r,/w", "+/w,w+/r", "w/w,w+*/r", "/bg,w+/"});
  EXPECT_EQ(pieces.page, "CP437");
  EXPECT_GE(pieces.margin, 32);
}

// Short Greek words in a double frame, stored in cp737: the frame is alike
// in cp866, where the same bytes are Cyrillic letters ("ТЬ" for "Τε", "навх"
// for "φιλί"). How letters follow each other and which case they take
// after a boundary or a letter decide.
TEST(ApiGuess, ShortGreekInAFrameIsCp737) {
  const char* words[] = {"\x92\x9c",                            // Τε
                         "\x80\x99",                            // Αβ
                         "\xad\xa0\xa2\xe5",                    // φιλί
                         "\xad\xe0\xa2\xa0\xe1",                // φωλιά
                         "\xae\xe2\xa8\xa0-\xae\xe2\xa8\xa0"};  // χέρι-χέρι
  for (const char* w : words) {
    std::string word = w, line(word.size() + 2, '\xcd');
    SCOPED_TRACE(word);
    Answer a = guess({"\xc9" + line + "\xbb", "\xba " + word + " \xba", "\xc8" + line + "\xbc"});
    EXPECT_EQ(a.page, "CP737");
    EXPECT_EQ(a.language, "el");
  }
}

// Units and ordinals as files store them: signs that every language
// writes, not the letters that a page of the other family decodes from the
// same bytes ("øF" in cp1252, "░C" in cp437, cp852's "1§ trimestre").
TEST(ApiGuess, SignsKeepTheirFamily) {
  struct {
    std::vector<std::string> texts;
    const char* page;
  } cases[] = {
      {{"\xf8"
        "F"},
       "CP437"},
      {{"\xf8"
        "C"},
       "CP437"},
      {{"\xb0"
        "F"},
       "CP1252"},
      {{"\xb0"
        "C"},
       "CP1252"},
      {{"1\xa7 trimestre", "2\xa7 trimestre"}, "CP437"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts[0]);
    EXPECT_EQ(guess(c.texts).page, c.page);
  }
}

TEST(ApiGuess, NothingBeyondAsciiIsTooLittleEvidence) {
  std::vector<std::vector<std::string>> files = {
      {}, {""}, {"NOMBRE", "Total a pagar", "12.50", "C:\\DATOS\\CLIENTES.DBF"}};
  for (const auto& f : files) {
    Answer a = guess(f);
    EXPECT_EQ(a.status, KALVO_GUESS_UNSURE);
    EXPECT_EQ(a.page, "CP437");
    EXPECT_EQ(a.language, "");
    EXPECT_EQ(a.margin, 0);
  }
  EXPECT_STRNE(kalvo_strerror(KALVO_GUESS_UNSURE), kalvo_strerror(12345));
}

// More of the same evidence widens the lead; evidence for the runner-up
// narrows it. The figures are integers, the same on every host.
TEST(ApiGuess, MarginGrowsWithEvidence) {
  std::string word =
                  "Espa\xa4"
                  "a",
              upper = "CAMI\xe0N";
  Answer one = guess({word}), three = guess({word, word, word}), more = guess({word, upper});
  EXPECT_EQ(one.margin, 38);
  EXPECT_EQ(three.margin, 3 * one.margin);
  EXPECT_EQ(more.page, "CP850");
  // A cp1252 "ñ" beside cp850's: a weaker guess than either alone.
  Answer mixed = guess({word, word, "Se\xf1or"});
  EXPECT_LT(mixed.margin, guess({word, word}).margin);
}

// Each text stands alone: bytes fed as one text or as two differ at the
// cut, and a reset guess starts over.
TEST(ApiGuess, TextsAreSeparateAndResetStartsOver) {
  kalvo_guess* g = nullptr;
  ASSERT_EQ(kalvo_guess_new(&g), KALVO_OK);
  int whole = 0, parts = 0;
  ASSERT_EQ(kalvo_guess_add(g,
                            "Espa\xa4"
                            "a",
                            6),
            KALVO_OK);
  ASSERT_EQ(kalvo_guess_result(g, nullptr, nullptr, &whole), KALVO_OK);
  kalvo_guess_reset(g);
  EXPECT_EQ(kalvo_guess_result(g, nullptr, nullptr, nullptr), KALVO_GUESS_UNSURE);
  ASSERT_EQ(kalvo_guess_add(g, "Espa", 4), KALVO_OK);
  ASSERT_EQ(kalvo_guess_add(g,
                            "\xa4"
                            "a",
                            2),
            KALVO_OK);
  ASSERT_EQ(kalvo_guess_result(g, nullptr, nullptr, &parts), KALVO_OK);
  EXPECT_NE(whole, parts);
  kalvo_guess_reset(g);
  ASSERT_EQ(kalvo_guess_add(g,
                            "Espa\xa4"
                            "a",
                            6),
            KALVO_OK);
  int again = 0;
  ASSERT_EQ(kalvo_guess_result(g, nullptr, nullptr, &again), KALVO_OK);
  EXPECT_EQ(again, whole);
  kalvo_guess_free(g);
}

TEST(ApiGuess, Arguments) {
  EXPECT_EQ(kalvo_guess_new(nullptr), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_guess_add(nullptr, "a", 1), KALVO_ERR_ARGUMENT);
  const char *page = nullptr, *language = nullptr;
  int margin = -1;
  EXPECT_EQ(kalvo_guess_result(nullptr, &page, &language, &margin), KALVO_ERR_ARGUMENT);
  EXPECT_STREQ(page, "CP437");
  EXPECT_STREQ(language, "");
  EXPECT_EQ(margin, 0);
  kalvo_guess* g = nullptr;
  ASSERT_EQ(kalvo_guess_new(&g), KALVO_OK);
  EXPECT_EQ(kalvo_guess_add(g, nullptr, 0), KALVO_OK);
  EXPECT_EQ(kalvo_guess_add(g, nullptr, 1), KALVO_ERR_ARGUMENT);
  kalvo_guess_free(g);
  kalvo_guess_free(nullptr);
  kalvo_guess_reset(nullptr);
}

}  // namespace
