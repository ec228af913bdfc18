#include "json_input.h"

#include <cstring>

#include "json_record.h"

namespace kalvo {
namespace {

namespace od = simdjson::ondemand;

std::string syntax(simdjson::error_code e) { return simdjson::error_message(e); }

// "INPUT:LINE:COLUMN: " for the byte at pos of text, whose first byte is on
// line first_line.
std::string place(const std::string& input, const char* text, const char* pos,
                  std::size_t first_line) {
  std::size_t line = first_line, column = 1;
  for (const char* p = text; p < pos; ++p) {
    if (*p == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return input + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// Where the parser stands in doc, or fallback when it cannot tell.
const char* where(od::document& doc, const char* fallback) {
  const char* p = nullptr;
  if (doc.current_location().get(p) != simdjson::SUCCESS || p == nullptr) return fallback;
  return p;
}

// Whether the document holds nothing after what was read.
bool at_end(od::document& doc) {
  const char* p = nullptr;
  return doc.current_location().get(p) == simdjson::OUT_OF_BOUNDS;
}

std::string about(const Record& r) {
  return r.has_name ? "variable " + std::string(r.name) + ": " : std::string();
}

}  // namespace

std::string import_json(InputBuffer& in, Importer& im) {
  std::string all;
  if (!input_read_all(in, all)) return in.name + ": " + std::strerror(in.error);
  simdjson::padded_string json(all);
  all = std::string();
  const char* text = json.data();
  od::parser parser;
  od::document doc;
  auto fail = [&](const char* pos, const std::string& what) {
    return place(in.name, text, pos, 1) + what;
  };
  if (auto e = parser.iterate(json).get(doc); e) return fail(text, syntax(e));
  od::array files;
  if (auto e = doc.get_array().get(files); e)
    return fail(where(doc, text),
                e == simdjson::INCORRECT_TYPE ? "not an array of files" : syntax(e));
  Record r;
  for (auto f : files) {
    od::object file;
    if (auto e = f.get_object().get(file); e)
      return fail(where(doc, text),
                  e == simdjson::INCORRECT_TYPE ? "a file is not an object" : syntax(e));
    std::string_view title;
    std::string tail;
    bool begun = false;
    for (auto field : file) {
      std::string_view key;
      if (auto e = field.unescaped_key().get(key); e) return fail(where(doc, text), syntax(e));
      od::value v;
      if (auto e = field.value().get(v); e) return fail(where(doc, text), syntax(e));
      std::string p;
      if (key == "file") {
        p = read_json_string(v, "file", title);
      } else if (key == "tail") {
        p = read_json_hex(v, "tail", tail);
      } else if (key == "variables") {
        if (!begun) p = importer_begin_file(im, std::string(title));
        begun = true;
        od::array vars;
        if (auto e = v.get_array().get(vars); p.empty() && e)
          p = e == simdjson::INCORRECT_TYPE ? "field 'variables' is not an array" : syntax(e);
        if (!p.empty()) return fail(where(doc, text), p);
        for (auto rv : vars) {
          const char* start = where(doc, text);
          od::object object;
          record_clear(r);
          if (auto e = rv.get_object().get(object); e)
            return fail(start,
                        e == simdjson::INCORRECT_TYPE ? "a variable is not an object" : syntax(e));
          if (p = read_json_record(object, r); p.empty()) {
            p = importer_record(im, r, false);
          } else {
            start = where(doc, start);
          }
          if (!p.empty()) return fail(start, about(r) + p);
        }
      }
      if (!p.empty()) return fail(where(doc, text), p);
    }
    std::string p = begun ? "" : importer_begin_file(im, std::string(title));
    if (p.empty()) p = importer_end_file(im, tail);
    if (!p.empty()) return fail(where(doc, text), p);
  }
  if (!at_end(doc)) return fail(where(doc, text + json.size()), "content after the document");
  return "";
}

std::string import_jsonl(InputBuffer& in, Importer& im) {
  od::parser parser;
  Record r;
  std::size_t line = 0;
  for (;;) {
    const char* data = in.data;
    char* nl = static_cast<char*>(std::memchr(in.data + in.begin, '\n', in.end - in.begin));
    if (nl == nullptr && !in.eof) {
      if (in.end - in.begin >= kInputBufferSize)
        return in.name + ":" + std::to_string(line + 1) + ":1: line longer than " +
               std::to_string(kInputBufferSize) + " bytes";
      input_fill(in);
      if (in.error != 0) return in.name + ": " + std::strerror(in.error);
      continue;
    }
    if (nl == nullptr && in.begin == in.end) return "";
    ++line;
    const char* start = data + in.begin;
    std::size_t len = nl != nullptr ? static_cast<std::size_t>(nl - start) : in.end - in.begin;
    in.begin += len + (nl != nullptr ? 1 : 0);
    std::size_t k = 0;
    while (k < len && (start[k] == ' ' || start[k] == '\t' || start[k] == '\r')) ++k;
    if (k == len) continue;  // a blank line
    // The rest of the buffer and its padding lie after the line.
    std::size_t room = kInputBufferSize + kInputPadding - static_cast<std::size_t>(start - data);
    od::document doc;
    od::object object;
    record_clear(r);
    auto fail = [&](const char* pos, const std::string& what) {
      return place(in.name, start, pos, line) + what;
    };
    if (auto e = parser.iterate(start, len, room).get(doc); e) return fail(start, syntax(e));
    if (auto e = doc.get_object().get(object); e)
      return fail(where(doc, start),
                  e == simdjson::INCORRECT_TYPE ? "a line is not an object" : syntax(e));
    if (std::string p = read_json_record(object, r); !p.empty())
      return fail(where(doc, start), about(r) + p);
    if (!at_end(doc)) return fail(where(doc, start + len), "content after the object");
    if (std::string p = importer_record(im, r, true); !p.empty()) return fail(start, about(r) + p);
  }
}

}  // namespace kalvo
