/*
 * Runs one export from the parsed command line to an exit status. Bad usage is turned away with 2
 * before any output is opened; after that one Writer, over one TextOut and one output file, serves
 * all the inputs in turn. A failed input sets the status to 1 but does not stop the rest, while a
 * failed output, kept in the TextOut's error, ends the loops. At the end the order matters: finish
 * the writer, flush the buffer, then close the file with the status known by then.
 */
#include "export_run.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "auto_page.h"
#include "export_file.h"
#include "input_files.h"
#include "libkalvo_fe/code_page.h"
#include "libkalvo_fe/files.h"
#include "libkalvo_fe/standard_input.h"
#include "libkalvo_fe/std_streams.h"
#include "libkalvo_fe/text_out.h"
#include "options.h"
#include "output_file.h"
#include "same_file.h"
#include "writer.h"

namespace kalvo {
namespace {

constexpr std::size_t kOutputBlock = 64 * 1024;

// Lent to the TextOut in export_main; this and g_writer are single objects, so two exports cannot
// run at once in one process.
char g_output[kOutputBlock];
Writer g_writer;

void print_error(const std::string& message) {
  std::string line = "kalvo-export: " + message + "\n";
  write_standard_error(line.data(), line.size());
}

void print_failure(const std::string& what, int err) {
  print_error(what + ": " + std::strerror(err));
}

int usage_error(const std::string& problem) {
  std::string text = "kalvo-export: " + problem + "\n" + kShortUsage;
  write_standard_error(text.data(), text.size());
  return 2;
}

// --help and --version: text for standard output, LF made the platform's
// line end.
int print_text(const std::string& text) {
  if (int err = prepare_standard_output(); err != 0) {
    print_failure("standard output", err);
    return 1;
  }
  if (int err = write_standard_output(nullptr, text.data(), text.size()); err != 0) {
    print_failure("write error", err);
    return 1;
  }
  return 0;
}

// Exports every file word; returns 1 if any could not be opened or was
// left out.
int export_files(Writer& w, const std::vector<Word>& files, bool strict, kalvo_guess* guess) {
  int status = 0;
  for (const Word& word : files) {
    // The break at the inner loop's check leaves only that word's names; this one then ends the
    // run. Neither sets status: export_main reports the output's error after the flush.
    if (w.out->error != 0) break;
    if (word.text == "-") {
      int handle = open_standard_input();
      if (handle < 0) {
        // errno may still be 0 here, and strerror(0) would name no failure.
        print_failure("-", errno != 0 ? errno : EBADF);
        status = 1;
        continue;
      }
      if (export_file(w, "-", handle, strict, guess) != 0) status = 1;
      continue;
    }
    for (const std::string& arg : input_names(word)) {
      if (w.out->error != 0) break;
      std::string path;
      int err = 0;
      int handle = open_input(arg, path, &err);
      if (handle < 0) {
        print_failure(arg, err);  // named as typed
        status = 1;
        continue;
      }
      if (export_file(w, path, handle, strict, guess) != 0) status = 1;
      // Closed at once, so a run can name any number of files.
      close_memory_file(handle);
    }
  }
  return status;
}

}  // namespace

int export_main(const std::vector<Word>& words) {
  Options options = parse_options(words);
  switch (options.action) {
    case Action::kUsageError:
      return usage_error(options.problem);
    case Action::kHelp:
      return print_text(kHelpText);
    case Action::kVersion:
      return print_text(std::string("kalvo-export ") + KALVO_VERSION + "\n");
    case Action::kExport:
      break;
  }
  // Guessing alone returns here, before a page is loaded or an output opened.
  if (options.guess_encoding) return print_guesses(options.files);
  // With auto, CP437 until the first file's guess.
  bool guessed = is_auto_encoding(options.encoding);
  static CodePage page;
  if (std::string problem = load_code_page(guessed ? "CP437" : options.encoding, page);
      !problem.empty())
    return usage_error(problem);
  kalvo_guess* guess = nullptr;
  if (guessed && kalvo_guess_new(&guess) != KALVO_OK) {
    print_failure("kalvo-export", ENOMEM);
    return 1;
  }
  for (const std::string& warning : options.warnings) print_error(warning);

  OutputFile file;
  bool to_file = !options.output.empty();
  // Compared before the output is opened, so that a clash costs neither file anything.
  if (std::string input = to_file ? input_at_output(options.files, options.output) : "";
      !input.empty())
    return usage_error("the output " + options.output + " is the input " + input);
  int err = to_file ? open_output_file(file, options.output) : open_standard_output(file);
  if (err != 0) {
    print_failure(to_file ? options.output : std::string("standard output"), err);
    return 1;
  }
  TextOut out;
  // out keeps the address of file, so the last flush has to come before close_output.
  out_init(out, write_output, &file, g_output, sizeof g_output);
  Writer& w = g_writer;
  writer_init(w, options, page, out, options.format == Format::kCsv ? kLineEnd : "\n");
  writer_start(w);
  int status = export_files(w, options.files, options.strict, guess);
  kalvo_guess_free(guess);
  // Patterns that chose nothing are most likely mistyped.
  if (!options.variables.empty() && !w.selected_any)
    print_error("warning: --variables matched no variable");
  // What this writes may still sit in g_output, so an output failure can first show in the flush
  // below.
  writer_finish(w);
  bool written = out_flush(out);
  if (!written) {
    print_failure(to_file ? options.output : std::string("write error"), out.error);
    status = 1;
  }
  // Told whether the whole run succeeded: with three inputs of which one is missing, status is 1
  // and this passes false, although two were exported.
  if (int close_err = close_output(file, status == 0); close_err != 0) {
    print_failure(options.output, close_err);
    status = 1;
  }
  return status;
}

}  // namespace kalvo
