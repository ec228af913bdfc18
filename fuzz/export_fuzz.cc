// Exports arbitrary bytes as a memory file, as JSON and as JSON Lines, and
// checks what must hold for any file however damaged:
//  - the output is valid JSON (one document; one per line), read back with
//    nlohmann::json;
//  - it holds one record per variable that a plain reading of the format
//    finds (a reference count over the whole input), and only the last one
//    may be cut;
//  - the walk stops at the first variable of a type letter other than C,
//    N, D and L that the plain reading finds, at its position and offset;
//  - CSV and SQL are written too, for the sanitizers.
// The code page and the size of the source's reads vary with the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "export_walk.h"
#include "kalvo.h"
#include "libkalvo_fe/code_page.h"
#include "libkalvo_fe/text_out.h"
#include "memory_source.h"
#include "writer.h"

namespace {

// The reader's source: the input, chunk bytes per read at the most.
long read_memory(void* ctx, void* dst, std::size_t cap) {
  return kalvo::fill_from_memory(ctx, static_cast<unsigned char*>(dst), cap);
}

int append(void* ctx, const char* data, std::size_t n) {
  static_cast<std::string*>(ctx)->append(data, n);
  return 0;
}

[[noreturn]] void fail(const char* what, const std::string& output) {
  std::fprintf(stderr, "export_fuzz: %s\n%.2000s\n", what, output.c_str());
  std::abort();
}

// Variables as a plain reading of the format finds them: a whole header
// each, the file ending at the first value cut short; and the first of a
// type letter that has no value (position from 1, 0 for none, and offset).
struct Reference {
  std::size_t count = 0;
  std::size_t odd_position = 0;
  std::uint64_t odd_offset = 0;
};

Reference reference_walk(const std::uint8_t* data, std::size_t size) {
  Reference ref;
  std::size_t pos = 0;
  while (size - pos >= 32) {
    const std::uint8_t* h = data + pos;
    ++ref.count;
    char type = static_cast<char>(h[11] & 0x7F);
    bool known = type == 'C' || type == 'N' || type == 'D' || type == 'L';
    if (!known && ref.odd_position == 0) {
      ref.odd_position = ref.count;
      ref.odd_offset = pos;
    }
    pos += 32;
    std::size_t value = type == 'C'                  ? h[16] + 256u * h[17]
                        : type == 'N' || type == 'D' ? 8
                        : type == 'L'                ? 1
                                                     : 0;
    if (size - pos < value) break;
    pos += value;
  }
  return ref;
}

kalvo::CodePage g_pages[4];

std::string export_as(kalvo::Format format, const kalvo::CodePage& page, const std::uint8_t* data,
                      std::size_t size, std::size_t chunk, kalvo::WalkState* st) {
  constexpr std::size_t kOut = 64 * 1024;
  auto out_block = std::make_unique<char[]>(kOut);
  kalvo::MemorySource src{std::string(reinterpret_cast<const char*>(data), size), chunk};
  kalvo_reader* in = nullptr;
  if (kalvo_open_callback(read_memory, &src, &in) != KALVO_OK) std::abort();
  std::string text;
  kalvo::TextOut out;
  kalvo::out_init(out, append, &text, out_block.get(), kOut);
  static kalvo::Writer w;
  kalvo::writer_init(w, format, page, "memvars", out, "\n");
  kalvo::writer_start(w);
  kalvo::writer_begin_file(w, "F\xff.MEM");
  // The walk stops once, after the first odd variable.
  *st = kalvo::WalkState{};
  int stops = 0;
  while (kalvo::walk_variables(in, w, *st)) ++stops;
  if (stops != (st->odd_met ? 1 : 0)) fail("the walk stopped other than once per odd file", text);
  kalvo_close(in);
  kalvo::writer_end_file(w);
  kalvo::writer_finish(w);
  kalvo::out_flush(out);
  return text;
}

void check_records(const nlohmann::json& records, std::size_t expected, const std::string& text) {
  if (records.size() != expected) fail("record count differs from the reference walk", text);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const nlohmann::json& r = records[i];
    if (!r.is_object() || !r.contains("name") || !r.contains("value")) fail("bad record", text);
    if (r.contains("cut") && i + 1 != records.size()) fail("a cut record before the last", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* names[] = {"CP437", "CP866", "ISO-8859-1", "CP1252"};
  for (int i = 0; i < 4; ++i)
    if (!kalvo::load_code_page(names[i], g_pages[i]).empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 14695981039346656037u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211u;
  const kalvo::CodePage& page = g_pages[h % 4];
  std::size_t chunk = 1 + (h >> 20) % 41;
  if ((h >> 30) % 2 == 0) chunk = SIZE_MAX;
  Reference ref = reference_walk(data, size);
  std::size_t expected = ref.count;

  kalvo::WalkState st;
  std::string json = export_as(kalvo::Format::kJson, page, data, size, chunk, &st);
  if (st.position != expected) fail("the walk's count differs from the reference", json);
  if (st.odd_met != (ref.odd_position != 0) || st.odd_position != ref.odd_position ||
      st.odd_offset != ref.odd_offset)
    fail("the walk's first odd variable differs from the reference", json);
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) fail("JSON does not parse", json);
  if (!doc.is_array() || doc.size() != 1 || doc[0]["file"] != "F\xef\xbf\xbd.MEM")
    fail("bad document", json);
  check_records(doc[0]["variables"], expected, json);

  std::string jsonl = export_as(kalvo::Format::kJsonl, page, data, size, chunk, &st);
  nlohmann::json lines = nlohmann::json::array();
  std::istringstream in(jsonl);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json r = nlohmann::json::parse(line, nullptr, false);
    if (r.is_discarded()) fail("a JSON line does not parse", line);
    lines.push_back(std::move(r));
  }
  check_records(lines, expected, jsonl);

  export_as(kalvo::Format::kCsv, page, data, size, chunk, &st);
  export_as(kalvo::Format::kSql, page, data, size, chunk, &st);
  return 0;
}
