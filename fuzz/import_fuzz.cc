// kalvo-import on any input: either a clear error, or a memory file that
// reads back, variable by variable, as the records imported say (name, type
// letter, value, and the width and decimals they give), with the tail the
// input gave. The first byte picks the format: json, jsonl or csv.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "csv_input.h"
#include "importer.h"
#include "json_input.h"
#include "jsonl_input.h"
#include "kalvo.h"
#include "typed_value.h"

namespace {

using namespace kalvo;

// A record with its texts copied: the reader's views do not outlive it. Kept
// in a deque, which never moves them (the views point into short strings).
struct Saved {
  Record r;
  std::string name, type, text, special;
};

struct Source {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

long source_read(void* ctx, unsigned char* dst, std::size_t cap) {
  auto* s = static_cast<Source*>(ctx);
  std::size_t n = s->size - s->pos < cap ? s->size - s->pos : cap;
  if (n > 0) std::memcpy(dst, s->data + s->pos, n);
  s->pos += n;
  return static_cast<long>(n);
}

int sink_write(void* ctx, const void* data, std::size_t n) {
  static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), n);
  return 0;
}

void saved_record(void* ctx, const Record& r) {
  auto& all = *static_cast<std::deque<Saved>*>(ctx);
  all.emplace_back();
  Saved& s = all.back();
  s.r = r;
  s.name = r.name;
  s.type = r.type;
  s.text = r.text;
  s.special = r.special;
  s.r.name = s.name;
  s.r.type = s.type;
  s.r.text = s.text;
  s.r.special = s.special;
  s.r.file = {};
}

char g_buffer[kInputBufferSize + kInputPadding];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CodePage page;
  static Encoder* encoder = [] {
    if (!load_code_page("CP437", page).empty()) std::abort();
    auto* e = new Encoder;
    encoder_init(*e, page);
    return e;
  }();
  if (size == 0) return 0;
  int format = data[0] % 3;
  Source source{data + 1, size - 1, 0};
  std::string bytes;
  std::deque<Saved> records;
  std::string tail;
  {
    Importer im;
    im.builder.encoder = encoder;
    im.builder.page_name = "CP437";
    // As though -e named it: a record that names another code page is an
    // error, and the encoder stays the same for every run.
    im.encoder = encoder;
    im.page = page;
    im.page_given = true;
    im.outputs.output = "fuzz.mem";
    im.outputs.sink = sink_write;
    im.outputs.sink_ctx = &bytes;
    im.written = saved_record;
    im.written_ctx = &records;
    InputBuffer in;
    in.name = "fuzz";
    in.data = g_buffer;
    in.read = source_read;
    in.read_ctx = &source;
    std::string problem = format == 0   ? import_json(in, im)
                          : format == 1 ? import_jsonl(in, im)
                                        : import_csv(in, im, CsvDialect{});
    if (problem.empty()) problem = importer_finish(im);
    if (problem.empty()) problem = outputs_commit(im.outputs);
    if (!problem.empty()) {
      outputs_abort(im.outputs);
      return 0;
    }
  }
  kalvo_reader* reader = nullptr;
  if (kalvo_open_memory(bytes.data(), bytes.size(), &reader) != KALVO_OK) std::abort();
  Builder builder{encoder, "CP437"};
  std::string scratch;
  for (const Saved& s : records) {
    const kalvo_var* v = nullptr;
    if (kalvo_next(reader, &v) != KALVO_OK) std::abort();
    if (!raw_matches(builder, s.r, v, scratch)) std::abort();
    if (s.r.has_tail) tail = s.r.tail;
  }
  const kalvo_var* v = nullptr;
  if (kalvo_next(reader, &v) != KALVO_END) std::abort();
  std::size_t tail_len;
  const unsigned char* t = kalvo_tail(reader, &tail_len);
  // A json file's tail is no record's: only jsonl's and csv's are checked.
  if (format != 0 && std::string(reinterpret_cast<const char*>(t), tail_len) != tail) std::abort();
  kalvo_close(reader);
  return 0;
}
