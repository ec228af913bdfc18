/*
 * Walks the array of files with a cursor over the input buffer and gives simdjson only one
 * variable's object or one text field at a time. read_objects serves both levels, with read_file
 * as the member function of the outer array and read_variable of the inner one. read_file begins
 * the importer's file when it meets 'variables' and ends it with the tail after the last member. A
 * function that succeeds returns an empty string with its part taken from the cursor; a problem is
 * passed up at once.
 */
#include "json_input.h"

#include <cstring>

#include "json_place.h"
#include "json_record.h"
#include "json_scan.h"

namespace kalvo {
namespace od = simdjson::ondemand;
namespace {

struct JsonReader {
  JsonReader(InputBuffer& in, Importer& importer) : c{in}, im(importer) {}
  JsonCursor c;
  Importer& im;
  od::parser parser;  // a variable's object
  od::parser words;   // a file's own fields, one at a time
  Record r;
};

// The offset counts from the cursor, so this must be called before json_take moves past the bytes
// at fault.
std::string fail(JsonReader& s, std::size_t offset, const std::string& what) {
  return json_place_at(s.c, offset) + what;
}

// After a member of an object or array: ',' or the closing byte. *more when
// another member follows.
std::string next_member(JsonReader& s, char close, bool& more) {
  // A comma right before the closing byte still sets more, and the caller's loop then fails on the
  // member that is not there.
  int ch = json_peek(s.c);
  more = ch == ',';
  if (ch != ',' && ch != close) {
    if (s.c.in.error != 0) return input_failure(s.c.in);
    return fail(s, 0, std::string("expected ',' or '") + close + "'");
  }
  json_take(s.c, 1);
  if (more) json_peek(s.c);
  return {};
}

// One variable's object, whole in the buffer, parsed and imported.
std::string read_variable(JsonReader& s) {
  InputBuffer& in = s.c.in;
  std::size_t len = 0;
  if (std::string p = json_extent(s.c, len); !p.empty()) return fail(s, len, p);
  const char* start = in.data + in.begin;
  // Counts from the object's start to the end of the padding. The object ends within
  // kInputBufferSize, so room exceeds len by at least kInputPadding, and simdjson can parse it in
  // place.
  std::size_t room = static_cast<std::size_t>(in.data + kInputBufferSize + kInputPadding - start);
  od::document doc;
  od::object object;
  record_clear(s.r);
  auto at = [&](const char* fallback) {
    return static_cast<std::size_t>(json_where(doc, fallback) - start);
  };
  if (auto e = s.parser.iterate(start, len, room).get(doc); e) return fail(s, 0, json_syntax(e));
  if (auto e = doc.get_object().get(object); e) return fail(s, 0, json_syntax(e));
  // One search covers the whole object: a single backslash in any field turns escape handling on
  // for all its texts.
  bool escapes = std::memchr(start, '\\', len) != nullptr;
  if (std::string p; !read_json_record(object, s.r, escapes, p))
    return fail(s, at(start), json_about(s.r) + p);
  // Not grouped: the variable goes to the file that read_file began, and its own file and tail
  // fields neither begin nor end one.
  if (std::string p; !importer_record(s.im, s.r, false, p)) return fail(s, 0, json_about(s.r) + p);
  // Taken last, so that the messages above still count from the object's first byte.
  json_take(s.c, len);
  return {};
}

// An array of objects at the cursor, each read by member; not_array and
// not_object are the problems when it, or one of its members, is not one.
std::string read_objects(JsonReader& s, const char* not_array, const char* not_object,
                         std::string (*member)(JsonReader& s)) {
  if (json_peek(s.c) != '[') {
    if (s.c.in.error != 0) return input_failure(s.c.in);
    return fail(s, 0, not_array);
  }
  json_take(s.c, 1);
  // An empty array is closed here, as next_member runs only after a member.
  bool more = json_peek(s.c) != ']';
  if (!more) json_take(s.c, 1);
  while (more) {
    if (json_peek(s.c) != '{') return fail(s, 0, not_object);
    if (std::string p = member(s); !p.empty()) return p;
    if (std::string p = next_member(s, ']', more); !p.empty()) return p;
  }
  return {};
}

// A file's own field (file, tail, encoding): a text, parsed alone.
std::string read_word(JsonReader& s, const char* key, std::string& out, bool hex) {
  std::size_t len = 0;
  if (std::string p = json_extent(s.c, len); !p.empty()) return fail(s, len, p);
  // The copy brings its own padding, which simdjson needs behind the token.
  simdjson::padded_string token(s.c.in.data + s.c.in.begin, len);
  od::document doc;
  std::string_view text;
  auto e = s.words.iterate(token).get(doc);
  if (!e) e = doc.get_string().get(text);
  if (e)
    return fail(s, 0,
                e == simdjson::INCORRECT_TYPE ? std::string("field '") + key + "' is not a text"
                                              : json_syntax(e));
  if (hex) {
    if (std::string h = hex_to_bytes(text.data(), text.size(), out); !h.empty())
      return fail(s, 0, std::string("field '") + key + "': " + h);
  } else {
    // Copied, as simdjson's view lasts only until words parses the next field.
    out.assign(text);
  }
  json_take(s.c, len);
  return {};
}

// One file's object: its name, its code page and its variables, then its tail.
std::string read_file(JsonReader& s) {
  json_take(s.c, 1);
  std::string title, tail, encoding, key;
  bool seen_file = false, seen_tail = false, seen_encoding = false, seen_variables = false;
  bool more = json_peek(s.c) != '}';
  if (!more) json_take(s.c, 1);
  while (more) {
    std::size_t len = 0;
    if (json_peek(s.c) != '"') return fail(s, 0, "expected a key");
    if (std::string p = json_extent(s.c, len); !p.empty()) return fail(s, len, p);
    // Drops the two quotes: "file" has len 6 and gives 4 bytes. Escapes stay as written, so a key
    // spelled with them matches none of the names below and is skipped.
    key.assign(s.c.in.data + s.c.in.begin + 1, len - 2);
    bool* seen = key == "file"        ? &seen_file
                 : key == "tail"      ? &seen_tail
                 : key == "encoding"  ? &seen_encoding
                 : key == "variables" ? &seen_variables
                                      : nullptr;
    // Also keeps a second 'variables' from beginning another file within the same object.
    if (seen != nullptr && *seen) return fail(s, 0, "duplicated key '" + key + "'");
    if (seen != nullptr) *seen = true;
    json_take(s.c, len);
    if (json_peek(s.c) != ':') return fail(s, 0, "expected ':'");
    json_take(s.c, 1);
    if (json_peek(s.c) < 0) return fail(s, 0, "the input ends inside a file");
    std::string p;
    if (key == "variables") {
      // The title is handed over here, which is why a later 'file' is refused; the tail may come
      // before or after, as it is used only at the end.
      p = importer_begin_file(s.im, title);
      if (p.empty() && !encoding.empty()) p = importer_encoding(s.im, encoding);
      if (!p.empty()) return fail(s, 0, p);
      p = read_objects(s, "field 'variables' is not an array", "a variable is not an object",
                       read_variable);
    } else if (key == "file" && seen_variables) {
      return fail(s, 0, "field 'file' after 'variables'");
    } else if (seen != nullptr) {
      p = read_word(s, key.c_str(),
                    key == "tail"   ? tail
                    : key == "file" ? title
                                    : encoding,
                    key == "tail");
    } else if (p = json_extent(s.c, len); p.empty()) {
      json_take(s.c, len);  // a field of another program's: skipped
    }
    if (!p.empty()) return p;
    if (p = next_member(s, '}', more); !p.empty()) return p;
  }
  // Without 'variables' no file was begun, so there is none for importer_end_file to end.
  if (!seen_variables) return fail(s, 0, "a file without its field 'variables'");
  if (std::string p = importer_end_file(s.im, tail); !p.empty()) return fail(s, 0, p);
  return {};
}

}  // namespace

std::string import_json(InputBuffer& in, Importer& im) {
  JsonReader s(in, im);
  if (std::string p = read_objects(s, "not an array of files (the export's json begins with '[')",
                                   "a file is not an object", read_file);
      !p.empty())
    return p;
  if (json_peek(s.c) >= 0) return fail(s, 0, "content after the document");
  // A failed read can also leave nothing at the cursor, and must not pass for the input's end.
  if (in.error != 0) return input_failure(in);
  return {};
}

}  // namespace kalvo
