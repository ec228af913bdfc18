// --raw: what an exact copy needs beside the typed fields. Every record gets
// the 32 stored header bytes ("header") and the value bytes present ("raw"),
// and a file its trailing bytes ("tail"), each in lower-case hex.
#include "formats.h"
#include "put.h"

namespace kalvo {
namespace {

constexpr char kDigits[] = "0123456789abcdef";
// Bytes turned to hex in one reserved piece of the output.
constexpr std::size_t kHexChunk = 4096;

char* put_hex(char* p, const unsigned char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    *p++ = kDigits[s[i] >> 4];
    *p++ = kDigits[s[i] & 15];
  }
  return p;
}

// The hex of n bytes at s, at p in o's reserved room: in chunks, as a value
// may be 65535 bytes. Returns the end, with kTailRoom after it.
char* put_hex_chunked(TextOut& o, char* p, const unsigned char* s, std::size_t n) {
  out_commit_to(o, p);
  for (std::size_t done = 0; done < n;) {
    std::size_t k = n - done < kHexChunk ? n - done : kHexChunk;
    char* q = out_reserve(o, 2 * k);
    out_commit_to(o, put_hex(q, s + done, k));
    done += k;
  }
  return out_reserve(o, kTailRoom);
}

// Drops the last n bytes written, which the record just committed put there.
bool unwrite(TextOut& o, std::size_t n) {
  if (o.error != 0 || o.len < n) return false;
  o.len -= n;
  return true;
}

}  // namespace

// The code page's name at p, with kTailRoom after it.
char* put_encoding(TextOut& o, char* p, std::string_view encoding) {
  out_commit_to(o, p);
  out_bytes(o, encoding.data(), encoding.size());
  return out_reserve(o, kTailRoom);
}

char* put_raw_json(TextOut& o, char* p, const Variable& v, std::string_view encoding) {
  p = put(p, ",\"header\":\"");
  p = put_hex(p, v.header, KALVO_HEADER_SIZE);
  p = put(p, "\",\"raw\":\"");
  p = put_hex_chunked(o, p, v.value, v.value_len);
  *p++ = '"';
  if (encoding.empty()) return p;
  p = put(p, ",\"encoding\":\"");
  p = put_encoding(o, p, encoding);
  *p++ = '"';
  return p;
}

char* put_raw_csv(TextOut& o, char* p, const Variable& v, char delimiter,
                  std::string_view encoding) {
  *p++ = delimiter;
  p = put_hex(p, v.header, KALVO_HEADER_SIZE);
  *p++ = delimiter;
  p = put_hex_chunked(o, p, v.value, v.value_len);
  *p++ = delimiter;
  p = put_encoding(o, p, encoding);
  *p++ = delimiter;  // the tail, empty but on a file's last record
  return p;
}

namespace {

// jsonl and csv: a file without any variable (empty, or only a tail) gets
// a record of its own, which carries its name, code page and tail: a jsonl
// object without "name", a csv row whose fields are empty but for those.
void put_file_record(Writer& w, const unsigned char* tail, std::size_t n) {
  TextOut& o = *w.out;
  std::string record = w.file_prefix;
  bool jsonl = w.format == Format::kJsonl;
  if (jsonl) {
    record.resize(record.size() - std::string_view(",\"name\":\"").size());
    record += ",\"encoding\":\"" + w.raw_encoding + "\",\"tail\":\"";
  } else {
    record.append(10, w.how.delimiter);  // the fields from name to raw
    record += w.raw_encoding + w.how.delimiter;
  }
  out_bytes(o, record.data(), record.size());
  char* p = put_hex(out_reserve(o, 2 * n + 16 + w.line_end_len), tail, n);
  if (jsonl) p = put(p, "\"}");
  out_commit_to(o, put_line_end(p, w));
}

}  // namespace

void writer_tail(Writer& w, const unsigned char* tail, std::size_t n) {
  if (!w.raw) return;
  // A selection of --variables that took none leaves no empty file.
  if (w.variables == 0 && w.patterns.empty() &&
      (w.format == Format::kJsonl || w.format == Format::kCsv)) {
    put_file_record(w, tail, n);
    return;
  }
  TextOut& o = *w.out;
  if (w.format == Format::kJson) {
    w.tail.resize(2 * n);
    put_hex(w.tail.data(), tail, n);
    return;
  }
  // The last record ends in its line end, after "}" in jsonl.
  bool jsonl = w.format == Format::kJsonl;
  if ((w.format != Format::kCsv && !jsonl) || !unwrite(o, w.line_end_len + (jsonl ? 1 : 0))) return;
  char* p = out_reserve(o, 2 * n + 16 + w.line_end_len);
  if (jsonl) p = put(p, ",\"tail\":\"");
  p = put_hex(p, tail, n);
  if (jsonl) p = put(p, "\"}");
  out_commit_to(o, put_line_end(p, w));
}

}  // namespace kalvo
