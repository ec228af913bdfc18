/*
 * Guesses the code page of memory files from their variables' names and text, either to print one
 * line per file or to set a writer's page. print_guesses opens each input in turn and shares one
 * kalvo_guess among them; guess_line resets it, feeds it and words the result. use_guess feeds
 * nothing: it takes a guess that already holds its evidence, loads the page through a cache kept
 * for the whole run and hands it to the writer. Messages go to standard error, which leaves
 * standard output to the guess lines.
 */
#include "auto_page.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "handle_source.h"
#include "input_files.h"
#include "libkalvo_fe/code_page.h"
#include "libkalvo_fe/files.h"
#include "libkalvo_fe/standard_input.h"
#include "libkalvo_fe/std_streams.h"

namespace kalvo {
namespace {

void print_line(const std::string& text) {
  std::string line = "kalvo-export: " + text + "\n";
  write_standard_error(line.data(), line.size());
}

// The pages loaded so far: a run loads each at most once, and the writer
// keeps a pointer to the one in use.
const CodePage* loaded_page(const std::string& name, std::string& problem) {
  // Each page sits behind its own unique_ptr, so growing the vector moves the pointers but not the
  // pages, and addresses handed out earlier stay valid. A failed load is not stored.
  static std::vector<std::pair<std::string, std::unique_ptr<CodePage>>> pages;
  for (const auto& [page_name, page] : pages)
    if (page_name == name) return page.get();
  auto page = std::make_unique<CodePage>();
  if (problem = load_code_page(name, *page); !problem.empty()) return nullptr;
  pages.emplace_back(name, std::move(page));
  return pages.back().second.get();
}

// The guess's line for the file open on handle, or "" after the message
// on standard error.
std::string guess_line(kalvo_guess* g, const std::string& title, int handle) {
  Source source{handle};
  kalvo_reader* r = nullptr;
  if (kalvo_open_callback(read_handle, &source, &r) != KALVO_OK) {
    print_line(title + ": " + std::strerror(ENOMEM));
    return "";
  }
  // Without the reset, evidence from the file before would count towards this one.
  kalvo_guess_reset(g);
  const kalvo_var* kv = nullptr;
  int status;
  while ((status = kalvo_next(r, &kv)) == KALVO_OK) {
    std::size_t len = 0;
    const char* name = kalvo_var_name(kv, &len);
    kalvo_guess_add(g, name, len);
    // A variable with null text counts by its name alone.
    if (const char* text = kalvo_var_text(kv, &len); text != nullptr) kalvo_guess_add(g, text, len);
  }
  kalvo_close(r);
  // Any status but the end of the file discards the evidence gathered; EIO stands in when the
  // source recorded no error number.
  if (status != KALVO_END) {
    print_line(title + ": " + std::strerror(source.error != 0 ? source.error : EIO));
    return "";
  }
  const char* page = nullptr;
  const char* language = nullptr;
  int margin = 0;
  if (kalvo_guess_result(g, &page, &language, &margin) != KALVO_OK)
    return title + ": CP437 (too little evidence)\n";
  return title + ": " + page + " " + language + " " + std::to_string(margin) + "\n";
}

}  // namespace

bool is_auto_encoding(const std::string& name) {
  if (name.size() != 4) return false;
  // Setting bit 0x20 folds ASCII capitals: 'A' is 0x41 and becomes 0x61, so AUTO and Auto both
  // pass.
  for (std::size_t i = 0; i < 4; ++i)
    if ((name[i] | 0x20) != "auto"[i]) return false;
  return true;
}

bool use_guess(Writer& w, const kalvo_guess* g, const std::string& title) {
  const char* name = nullptr;
  // Too little evidence only warns: name is still loaded below, so the call has to set it on this
  // path too.
  if (kalvo_guess_result(g, &name, nullptr, nullptr) != KALVO_OK)
    print_line("warning: " + title + ": too little evidence to guess the code page; decoded with " +
               name);
  std::string problem;
  const CodePage* page = loaded_page(name, problem);
  if (page == nullptr) {
    print_line(title + ": the guessed code page " + name + ": " + problem);
    return false;
  }
  writer_set_page(w, *page, name);
  return true;
}

int print_guesses(const std::vector<Word>& files) {
  if (int err = prepare_standard_output(); err != 0) {
    print_line(std::string("standard output: ") + std::strerror(err));
    return 1;
  }
  kalvo_guess* g = nullptr;
  if (kalvo_guess_new(&g) != KALVO_OK) {
    print_line(std::strerror(ENOMEM));
    return 1;
  }
  int status = 0;
  auto guess_one = [&](const std::string& title, int handle) {
    std::string line = guess_line(g, title, handle);
    // Empty means guess_line has already printed the reason; the remaining files still get their
    // turn, and the returned status keeps the failure.
    if (line.empty()) {
      status = 1;
    } else if (int err = write_standard_output(nullptr, line.data(), line.size()); err != 0) {
      print_line(std::string("write error: ") + std::strerror(err));
      status = 1;
    }
  };
  for (const Word& word : files) {
    if (word.text == "-") {
      int handle = open_standard_input();
      if (handle < 0) {
        print_line(std::string("-: ") + std::strerror(errno != 0 ? errno : EBADF));
        status = 1;
      } else {
        guess_one("-", handle);
      }
      continue;
    }
    for (const std::string& arg : input_names(word)) {
      std::string path;
      int err = 0;
      int handle = open_input(arg, path, &err);
      if (handle < 0) {
        print_line(arg + ": " + std::strerror(err));
        status = 1;
        continue;
      }
      guess_one(path, handle);
      close_memory_file(handle);
    }
  }
  kalvo_guess_free(g);
  return status;
}

}  // namespace kalvo
