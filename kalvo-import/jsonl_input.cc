#include "jsonl_input.h"

#include <cstring>
#include <string_view>

#include "jsonl_window.h"

namespace kalvo {

std::string import_jsonl(InputBuffer& in, Importer& im) {
  JsonlReader rd;
  rd.input = &in.name;
  // simdjson may read past a line up to here: the lines after it, then the
  // buffer's padding.
  rd.readable_end = in.data + kInputBufferSize + kInputPadding;
  for (;;) {
    // A window's worth in the buffer, unless the input ends first.
    if (in.end - in.begin < kJsonlWindow && !in.eof) {
      input_fill(in);
      if (in.error != 0) return input_failure(in);
    }
    const char* begin = in.data + in.begin;
    const char* end = in.data + in.end;
    // The whole lines of the next window, at once.
    std::string_view window(begin, std::min<std::size_t>(in.end - in.begin, kJsonlWindow));
    if (std::size_t last = window.rfind('\n'); last != std::string_view::npos) {
      if (std::string p = import_jsonl_window(rd, begin, last + 1, im); !p.empty()) return p;
      in.begin += last + 1;
      continue;
    }
    // A line longer than a window, or the last one without its newline:
    // alone.
    const char* nl =
        static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
    if (nl == nullptr && !in.eof) {
      if (in.begin == 0 && in.end >= kInputBufferSize)
        return in.name + ":" + std::to_string(rd.line + 1) + ":1: line longer than " +
               std::to_string(kInputBufferSize) + " bytes";
      input_fill(in);
      if (in.error != 0) return input_failure(in);
      continue;
    }
    if (nl == nullptr && begin == end) return {};
    const char* stop = nl != nullptr ? nl : end;  // the last line may lack its newline
    if (std::string p = import_jsonl_line(rd, begin, static_cast<std::size_t>(stop - begin), im);
        !p.empty())
      return p;
    in.begin = static_cast<std::size_t>(stop - in.data) + (nl != nullptr ? 1 : 0);
  }
}

}  // namespace kalvo
