#include "jsonl_input.h"

#include <cstring>

#include "json_place.h"
#include "json_record.h"
#include "jsonl_line.h"

namespace kalvo {
namespace {

namespace od = simdjson::ondemand;

// The bytes of a block that one stage 1 of the document stream indexes: a
// batch's index takes a few bytes per byte of input, and the next batch's
// is made on a thread of its own while this one's records are read.
constexpr std::size_t kBatchSize = 512 * 1024;

struct Reader {
  InputBuffer& in;
  Importer& im;
  od::parser& line_parser;
  od::parser& stream_parser;
  Record& r;
  std::size_t line = 0;  // the number of the line last begun
};

// The line [start, start + len), without its newline, parsed alone: the
// place of every message is the one this gives. s.line is its number.
std::string import_line(Reader& s, const char* start, std::size_t len) {
  std::string problem;
  JsonlLine line{&s.in.name, start, len, s.in.data + kInputBufferSize + kInputPadding, s.line};
  switch (parse_jsonl_line(s.line_parser, line, s.r, &problem)) {
    case LineKind::kBlank:
      return "";
    case LineKind::kBad:
      return problem;
    case LineKind::kRecord:
      break;
  }
  if (std::string p = importer_record(s.im, s.r, true); !p.empty())
    return json_place(s.in.name, start, start, s.line) + json_about(s.r) + p;
  return "";
}

// The lines of [p, end) one by one; the last may lack its newline.
std::string import_lines(Reader& s, const char* p, const char* end) {
  while (p < end) {
    const char* nl =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    std::size_t len = static_cast<std::size_t>((nl != nullptr ? nl : end) - p);
    ++s.line;
    if (std::string problem = import_line(s, p, len); !problem.empty()) return problem;
    p += len + (nl != nullptr ? 1 : 0);
  }
  return "";
}

// The whole lines [p, end) (end follows a newline) through one document
// stream, which indexes them a batch at a time rather than line by line.
// Each document is taken only when it is the one object of its line; the
// first that is not (an error, two documents on a line, one over several
// lines), and all after it, are left to import_line, which gives the same
// records and messages as always. So is the last document of each batch,
// whose end the stream does not show.
std::string import_block(Reader& s, const char* p, const char* end) {
  od::document_stream docs;
  if (s.stream_parser.iterate_many(p, static_cast<std::size_t>(end - p), kBatchSize).get(docs))
    return import_lines(s, p, end);
  for (auto it = docs.begin(); it != docs.end(); ++it) {
    // The next line that is not blank, and its first byte.
    const char* nl = p;
    const char* first = p;
    while (p < end) {
      nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      first = p;
      while (first < nl && is_line_space(*first)) ++first;
      if (first < nl) break;
      ++s.line;
      p = nl + 1;
    }
    od::document_reference doc;
    const char* at = nullptr;
    if (p == end || (*it).get(doc) || doc.current_location().get(at) || at != first) break;
    od::object object;
    record_clear(s.r);
    if (doc.get_object().get(object) || !read_json_record(object, s.r).empty()) break;
    // The object must close on its line, with nothing but blanks after it:
    // whatever follows, up to the next document, is white space.
    const char* next = nullptr;
    auto e = doc.current_location().get(next);
    ++s.line;
    if (e == simdjson::OUT_OF_BOUNDS) {
      // The last of its batch.
      if (std::string problem = import_line(s, p, static_cast<std::size_t>(nl - p));
          !problem.empty())
        return problem;
      p = nl + 1;
      continue;
    }
    const char* close = next;
    while (close > first && (is_line_space(close[-1]) || close[-1] == '\n')) --close;
    if (e || next <= nl || close > nl) {
      --s.line;
      break;
    }
    if (std::string problem = importer_record(s.im, s.r, true); !problem.empty())
      return json_place(s.in.name, p, p, s.line) + json_about(s.r) + problem;
    p = nl + 1;
  }
  return import_lines(s, p, end);
}

// The last newline in [begin, end), or null.
const char* last_newline(const char* begin, const char* end) {
  for (const char* p = end; p > begin; --p)
    if (p[-1] == '\n') return p - 1;
  return nullptr;
}

}  // namespace

std::string import_jsonl(InputBuffer& in, Importer& im) {
  od::parser line_parser, stream_parser;
  Record r;
  Reader s{in, im, line_parser, stream_parser, r};
  for (;;) {
    const char* begin = in.data + in.begin;
    const char* end = in.data + in.end;
    if (const char* nl = last_newline(begin, end); nl != nullptr) {
      if (std::string problem = import_block(s, begin, nl + 1); !problem.empty()) return problem;
      in.begin = static_cast<std::size_t>(nl + 1 - in.data);
      continue;
    }
    if (!in.eof) {
      if (in.end - in.begin >= kInputBufferSize)
        return in.name + ":" + std::to_string(s.line + 1) + ":1: line longer than " +
               std::to_string(kInputBufferSize) + " bytes";
      input_fill(in);
      if (in.error != 0) return in.name + ": " + std::strerror(in.error);
      continue;
    }
    // The last line, without its newline.
    std::string problem = import_lines(s, begin, end);
    in.begin = in.end;
    return problem;
  }
}

}  // namespace kalvo
