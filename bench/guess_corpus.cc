// Runs the code-page guess over a corpus: each line of standard input is a
// file, its texts in hexadecimal separated by tabs; each line of standard
// output is the guess for it, "PAGE<TAB>LANGUAGE<TAB>MARGIN<TAB>STATUS"
// (LANGUAGE "-" when there is none). The last line, "# NS ns per file",
// is the guess's own time (the new, adds and result), averaged.
//
// guess_corpus --mem PATH instead writes the texts of the first line as the
// character variables T1, T2... of a memory file at PATH (for comparing the
// guess of a file with its export).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kalvo.h"

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The texts of one line, as their bytes.
std::vector<std::string> parse(const std::string& line) {
  std::vector<std::string> texts(1);
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      texts.emplace_back();
    } else if (i + 1 < line.size() && hex_digit(line[i]) >= 0) {
      texts.back() += static_cast<char>(hex_digit(line[i]) * 16 + hex_digit(line[i + 1]));
      ++i;
    }
  }
  return texts;
}

int write_memory_file(const char* path, const std::vector<std::string>& texts) {
  kalvo_writer* w = nullptr;
  if (kalvo_create(path, &w) != KALVO_OK) return 1;
  for (size_t i = 0; i < texts.size(); ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "T%zu", i + 1);
    if (kalvo_put_text(w, name, texts[i].data(), texts[i].size()) != KALVO_OK) {
      kalvo_abort(w);
      return 1;
    }
  }
  return kalvo_put_tail(w, "\x1a", 1) == KALVO_OK && kalvo_commit(w) == KALVO_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mem_path = argc == 3 && std::string(argv[1]) == "--mem" ? argv[2] : nullptr;
  std::vector<std::vector<std::string>> files;
  std::string line;
  for (int c; (c = std::getchar()) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    files.push_back(parse(line));
    line.clear();
  }
  if (mem_path != nullptr) return files.empty() ? 1 : write_memory_file(mem_path, files[0]);
  struct Answer {
    const char *page, *language;
    int margin, status;
  };
  std::vector<Answer> answers(files.size());
  auto start = std::chrono::steady_clock::now();
  for (size_t f = 0; f < files.size(); ++f) {
    kalvo_guess* g = nullptr;
    if (kalvo_guess_new(&g) != KALVO_OK) return 1;
    for (const std::string& t : files[f]) kalvo_guess_add(g, t.data(), t.size());
    Answer& a = answers[f];
    a.status = kalvo_guess_result(g, &a.page, &a.language, &a.margin);
    kalvo_guess_free(g);
  }
  auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  for (const Answer& a : answers) {
    std::printf("%s\t%s\t%d\t%d\n", a.page, *a.language ? a.language : "-", a.margin, a.status);
  }
  std::printf(
      "# %lld ns per file\n",
      files.empty() ? 0LL : static_cast<long long>(ns) / static_cast<long long>(files.size()));
  return 0;
}
