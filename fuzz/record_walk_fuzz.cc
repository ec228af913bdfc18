// Lists arbitrary bytes as a memory file, and checks what must hold for any
// file however damaged:
//  - the listing is what a plain reading of the format gives (a reference
//    walk over the whole input, written here without blocks or buffers; its
//    values come from format_fixed and kalvo_date_text, fuzzed on their own);
//  - the walk reads its input to the very end and then stops asking for more;
//  - the listing does not depend on where reads and output blocks break;
//  - a read failure part way ends the listing as the end of the file would;
//  - a file cut short lists as a prefix of the whole listing (the last line
//    may end early where its value was cut).
// Crashes, out-of-bounds access and undefined behaviour are the sanitizers'.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "kalvo.h"
#include "libkalvo_fe/fixed_notation.h"
#include "libkalvo_fe/text_out.h"
#include "record_walk.h"

namespace {

// Hands out data[0, size) at most chunk bytes per fill; from fail_at on, the
// fill fails instead of returning the rest.
struct Source {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t chunk;
  std::size_t fail_at;
  std::size_t pos = 0;
  int fills_after_end = 0;  // fills asked for once the source said end or failed
  bool ended = false;
};

long fill(void* ctx, unsigned char* dst, std::size_t cap) {
  auto* s = static_cast<Source*>(ctx);
  if (s->ended) ++s->fills_after_end;
  if (s->pos >= s->fail_at) {
    s->ended = true;
    return -1;
  }
  std::size_t n = s->size - s->pos;
  if (n > s->fail_at - s->pos) n = s->fail_at - s->pos;
  if (n > cap) n = cap;
  if (n > s->chunk) n = s->chunk;
  if (n == 0) s->ended = true;
  std::memcpy(dst, s->data + s->pos, n);
  s->pos += n;
  return static_cast<long>(n);
}

int append(void* ctx, const char* data, std::size_t n) {
  static_cast<std::string*>(ctx)->append(data, n);
  return 0;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "record_walk_fuzz: %s\n", what);
  std::abort();
}

// The output block is allocated at its exact size, so that any access past
// it is caught.
std::string list(Source& src, std::size_t out_cap) {
  auto out_block = std::make_unique<char[]>(out_cap);
  std::string text;
  kalvo::TextOut out;
  kalvo::out_init(out, append, &text, out_block.get(), out_cap);
  if (kalvo::list_source(fill, &src, out) != KALVO_OK) fail("no reader");
  kalvo::out_flush(out);
  if (src.fills_after_end != 0) fail("source asked again after it ended");
  return text;
}

std::string number_column(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d  ", v);
  return text;
}

std::string reference_listing(const std::uint8_t* data, std::size_t size) {
  std::string out;
  std::size_t pos = 0;
  while (size - pos >= 32) {
    const std::uint8_t* h = data + pos;
    pos += 32;
    std::size_t name_len = 0;
    while (name_len < 11 && h[name_len] != 0) ++name_len;
    std::string name(reinterpret_cast<const char*>(h), name_len);
    if (name.size() < 10) name.resize(10, ' ');
    char type = static_cast<char>(h[11] & 0x7F);
    out += name + "  " + type + "  " + number_column(type == 'C' ? h[16] - 1 : h[16]) +
           number_column(h[17]);
    std::size_t left = size - pos;
    if (type == 'C') {
      std::size_t stored = h[16] + 256u * h[17];
      std::size_t n = stored < left ? stored : left;
      std::size_t text = 0;
      while (text < n && data[pos + text] != 0) ++text;
      out.append(reinterpret_cast<const char*>(data + pos), text);
      out += '\n';
      pos += n;
    } else if (type == 'N' || type == 'D') {
      if (left >= 8) {
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | data[pos + i];
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (type == 'N') {
          char text[kalvo::kFixedMaxSize];
          out.append(text, kalvo::format_fixed(v, text));
        } else {
          char t[10];
          kalvo_date_text(v, t);
          out.append(t, sizeof t);
        }
        pos += 8;
      } else {
        pos = size;
      }
      out += '\n';
    } else if (type == 'L') {
      if (left >= 1) out += data[pos++] != 0 ? ".T." : ".F.";
      out += '\n';
    }
  }
  return out;
}

std::uint64_t hash(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 14695981039346656037u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211u;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An output block just over the widest line (347 bytes: columns, the
  // longest number and the line end), and one the size the program uses.
  constexpr std::size_t kSmallOut = 400;
  constexpr std::size_t kBigOut = 64 * 1024;

  Source whole{data, size, SIZE_MAX, SIZE_MAX};
  std::string listing = list(whole, kBigOut);
  if (whole.pos != size) fail("the walk did not read every byte");
  if (listing != reference_listing(data, size)) fail("listing differs from the reference walk");

  // Block edges anywhere: short fills.
  std::uint64_t h = hash(data, size);
  Source bits{data, size, 1 + (h >> 8) % 37, SIZE_MAX};
  if (list(bits, kSmallOut) != listing) fail("listing depends on block edges");
  if (bits.pos != size) fail("the walk did not read every byte (small blocks)");

  // A cut anywhere, by the end of the file and by a read failure.
  std::size_t cut = size == 0 ? 0 : (h >> 20) % (size + 1);
  Source cut_end{data, cut, 1 + (h >> 40) % 50, SIZE_MAX};
  std::string part = list(cut_end, kSmallOut);
  if (cut_end.pos != cut) fail("the walk did not read every byte of the cut file");
  Source cut_fail{data, size, 1 + (h >> 40) % 50, cut};
  if (list(cut_fail, kSmallOut) != part)
    fail("a read failure lists differently from the end of the file");

  if (!part.empty() && part.back() == '\n') part.pop_back();
  if (listing.compare(0, part.size(), part) != 0) fail("a cut file is not a prefix of the whole");
  return 0;
}
