#include "jsonl_input.h"

#include <cstring>

#include "json_place.h"
#include "jsonl_line.h"

namespace kalvo {

std::string import_jsonl(InputBuffer& in, Importer& im) {
  simdjson::ondemand::parser parser;
  Record r;
  std::size_t line = 0;
  // simdjson may read past a line up to here: the lines after it, then the
  // buffer's padding.
  const char* readable_end = in.data + kInputBufferSize + kInputPadding;
  std::string problem;
  for (;;) {
    const char* begin = in.data + in.begin;
    const char* end = in.data + in.end;
    const char* nl =
        static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
    if (nl == nullptr && !in.eof) {
      if (in.begin == 0 && in.end >= kInputBufferSize)
        return in.name + ":" + std::to_string(line + 1) + ":1: line longer than " +
               std::to_string(kInputBufferSize) + " bytes";
      input_fill(in);
      if (in.error != 0) return input_failure(in);
      continue;
    }
    if (nl == nullptr && begin == end) return {};
    const char* stop = nl != nullptr ? nl : end;  // the last line may lack its newline
    ++line;
    JsonlLine l{&in.name, begin, static_cast<std::size_t>(stop - begin), readable_end, line};
    switch (parse_jsonl_line(parser, l, r, &problem)) {
      case LineKind::kBlank:
        break;
      case LineKind::kBad:
        return problem;
      case LineKind::kRecord:
        if (std::string q = importer_record(im, r, true); !q.empty())
          return json_place(in.name, begin, begin, line) + json_about(r) + q;
        break;
    }
    in.begin = static_cast<std::size_t>(stop - in.data) + (nl != nullptr ? 1 : 0);
  }
}

}  // namespace kalvo
