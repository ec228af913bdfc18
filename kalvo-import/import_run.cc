/*
 * Runs one import, from the parsed options to the exit status. The input is opened, its format
 * settled by option or by its first bytes, and one reader hands its records to the shared
 * Importer, which writes through its OutputSet. That state and the input buffer are globals, so a
 * second call would start with what the first one left. The outputs are committed only after the
 * reader, importer_finish and the code page check have passed; a problem from then on aborts them.
 */
#include "import_run.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "csv_input.h"
#include "import_options.h"
#include "importer.h"
#include "json_input.h"
#include "jsonl_input.h"
#include "libkalvo_fe/files.h"
#include "libkalvo_fe/standard_input.h"
#include "libkalvo_fe/std_streams.h"

namespace kalvo {
namespace {

// input_fill zeroes kInputPadding bytes behind the last byte read, even when the buffer is full,
// hence the extra room.
char g_input[kInputBufferSize + kInputPadding];
Encoder g_encoder;
Importer g_importer;

void print_error(const std::string& message) {
  std::string line = "kalvo-import: " + message + "\n";
  write_standard_error(line.data(), line.size());
}

int usage_error(const std::string& problem) {
  std::string text = "kalvo-import: " + problem + "\n" + kImportShortUsage;
  write_standard_error(text.data(), text.size());
  return 2;
}

int print_text(const std::string& text) {
  int err = prepare_standard_output();
  if (err == 0) err = write_standard_output(nullptr, text.data(), text.size());
  if (err != 0) {
    print_error(std::string("standard output: ") + std::strerror(err));
    return 1;
  }
  return 0;
}

// Skips a UTF-8 byte order mark, which editors and spreadsheets put
// before any format. Then the format from the first byte that is not
// white space: '[' json, '{' jsonl, anything else csv.
InputFormat guess_format(InputBuffer& in, InputFormat given) {
  // One fill reads until the buffer is full or the input ends, so a 10-byte input takes two turns:
  // the first adds 10 bytes, the second none, which ends the loop.
  while (in.end - in.begin < 64 && input_fill(in)) {
  }
  // Comes before the given format is returned, so the mark is dropped for a format set by option
  // too.
  if (in.end - in.begin >= 3 && std::memcmp(in.data + in.begin, "\xEF\xBB\xBF", 3) == 0)
    in.begin += 3;
  if (given != InputFormat::kGuess) return given;
  // Only looks: in.begin stays put, and the reader still gets the leading white space.
  for (std::size_t i = in.begin; i < in.end; ++i) {
    char c = in.data[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '[' ? InputFormat::kJson : c == '{' ? InputFormat::kJsonl : InputFormat::kCsv;
  }
  return InputFormat::kCsv;
}

}  // namespace

int import_main(const std::vector<Word>& words) {
  ImportOptions options = parse_import_options(words);
  switch (options.action) {
    case ImportAction::kUsageError:
      return usage_error(options.problem);
    case ImportAction::kHelp:
      return print_text(kImportHelp);
    case ImportAction::kVersion:
      return print_text(std::string("kalvo-import ") + KALVO_VERSION + "\n");
    case ImportAction::kImport:
      break;
  }
  static CodePage page;
  if (std::string problem = load_code_page(options.encoding, page); !problem.empty())
    return usage_error(problem);

  InputBuffer in;
  in.name = options.input;
  in.data = g_input;
  bool from_stdin = options.input == "-";
  // Cleared so that a failed open which sets no errno shows as 0 below and is reported as ENOENT.
  errno = 0;
  in.handle = from_stdin ? open_standard_input() : open_exact_file(options.input);
  if (in.handle < 0) {
    print_error(options.input + ": " + std::strerror(errno != 0 ? errno : ENOENT));
    return 1;
  }
  Importer& im = g_importer;
  OutputSet& out = im.outputs;
  out.output = options.output;
  out.directory = options.directory;
  out.has_input_id = handle_file_id(in.handle, out.input_id);
  FileId id;
  // Compares file identities, not names, so another path to the same file is caught too, before
  // any byte is read.
  if (out.has_input_id && !out.output.empty() && regular_file_id(out.output, id) &&
      same_file(id, out.input_id))
    return usage_error("the output " + out.output + " is the input " + options.input);
  encoder_init(g_encoder, page);
  // The builder and the importer share one encoder: when importer_encoding sets it up again for a
  // page the input names, the builder's texts follow.
  im.builder.encoder = &g_encoder;
  im.builder.page_name = options.encoding;
  im.encoder = &g_encoder;
  im.page = page;
  im.page_given = options.encoding_given;

  InputFormat format = options.format;
  format = guess_format(in, format);
  std::string problem;
  if (in.error != 0) {
    problem = input_failure(in);
  } else if (format == InputFormat::kJson) {
    problem = import_json(in, im);
  } else if (format == InputFormat::kJsonl) {
    problem = import_jsonl(in, im);
  } else {
    CsvDialect dialect;
    // A delimiter given by option wins in both formats: ';' stays ';' for tsv, while 0 gives a tab
    // for tsv and a comma for csv.
    dialect.delimiter = options.delimiter != 0        ? options.delimiter
                        : format == InputFormat::kTsv ? '\t'
                                                      : ',';
    dialect.header = options.header;
    dialect.has_null = options.has_null;
    dialect.null_text = options.null_text;
    problem = import_csv(in, im, dialect);
  }
  // A failure noted by the outputs replaces whatever the reader reported.
  if (!out.failure.empty()) problem = out.failure;
  if (problem.empty()) problem = importer_finish(im);
  if (!from_stdin) close_memory_file(in.handle);
  // -e auto with an input that names no page: a usage error, found at the
  // end, or at a text that CP437 (what is used until a page is named)
  // cannot take.
  if (options.encoding_auto && im.said_page.empty() &&
      (problem.empty() || problem.find("is not in code page CP437") != std::string::npos)) {
    outputs_abort(out);
    if (!problem.empty()) print_error(problem);
    print_error(
        "-e auto takes the code pages that kalvo-export records (--raw, or json and jsonl of -e "
        "auto), and the input names none");
    return 2;
  }
  // A failed commit sets problem too, and so goes through the abort below.
  if (problem.empty()) problem = outputs_commit(out);
  if (!problem.empty()) {
    outputs_abort(out);
    print_error(problem);
    // A page that conflicts with -e's counts as bad usage, though it is found only while reading.
    return im.page_conflict ? 2 : 1;
  }
  for (const std::string& w : im.warnings) print_error("warning: " + w);
  return 0;
}

}  // namespace kalvo
