/*
 * Reads the whole document into memory and walks its array of files in one forward pass with
 * simdjson's on-demand parser. For each file object it begins a file in the importer, hands over
 * the variables one at a time through a single reused record, and ends the file with its tail. The
 * first problem stops the import and is returned with its line and column.
 */
#include "json_input.h"

#include "json_place.h"
#include "json_record.h"

namespace kalvo {
namespace od = simdjson::ondemand;

std::string import_json(InputBuffer& in, Importer& im) {
  std::string all;
  if (!input_read_all(in, all)) return input_failure(in);
  // The parser needs padding after the text, hence this copy. The record's texts may point into
  // it, so it has to outlive the loop.
  simdjson::padded_string json(all);
  // Frees the first copy, so that the document is not held twice while it is parsed.
  all = std::string();
  const char* text = json.data();
  od::parser parser;
  od::document doc;
  auto fail = [&](const char* pos, const std::string& what) {
    return json_place(in.name, text, pos, 1) + what;
  };
  if (auto e = parser.iterate(json).get(doc); e) return fail(text, json_syntax(e));
  od::array files;
  if (auto e = doc.get_array().get(files); e)
    return fail(json_where(doc, text),
                e == simdjson::INCORRECT_TYPE ? "not an array of files" : json_syntax(e));
  Record r;
  for (auto f : files) {
    od::object file;
    if (auto e = f.get_object().get(file); e)
      return fail(json_where(doc, text),
                  e == simdjson::INCORRECT_TYPE ? "a file is not an object" : json_syntax(e));
    std::string_view title;
    std::string tail;
    bool begun = false;
    for (auto field : file) {
      std::string_view key;
      if (auto e = field.unescaped_key().get(key); e)
        return fail(json_where(doc, text), json_syntax(e));
      od::value v;
      if (auto e = field.value().get(v); e) return fail(json_where(doc, text), json_syntax(e));
      std::string p;
      if (key == "file") {
        p = read_json_string(v, "file", title);
      } else if (key == "tail") {
        p = read_json_hex(v, "tail", tail);
      } else if (key == "variables") {
        // The file begins with the title read so far, so "file" has to stand before "variables"
        // for its name to be used. The tail is kept until the object ends and may stand anywhere
        // in it.
        if (!begun) p = importer_begin_file(im, std::string(title));
        begun = true;
        od::array vars;
        if (auto e = v.get_array().get(vars); p.empty() && e)
          p = e == simdjson::INCORRECT_TYPE ? "field 'variables' is not an array" : json_syntax(e);
        if (!p.empty()) return fail(json_where(doc, text), p);
        for (auto rv : vars) {
          // Taken before the object is entered, since the parser then moves on: a problem from the
          // importer is placed at the variable's start, one from reading at the point the parser
          // reached.
          const char* start = json_where(doc, text);
          od::object object;
          record_clear(r);
          if (auto e = rv.get_object().get(object); e)
            return fail(start, e == simdjson::INCORRECT_TYPE ? "a variable is not an object"
                                                             : json_syntax(e));
          if (p = read_json_record(object, r); p.empty()) {
            p = importer_record(im, r, false);
          } else {
            start = json_where(doc, start);
          }
          if (!p.empty()) return fail(start, json_about(r) + p);
        }
      }
      if (!p.empty()) return fail(json_where(doc, text), p);
    }
    // A file without variables has not been begun yet; it is begun here so that there is a file to
    // end.
    std::string p = begun ? "" : importer_begin_file(im, std::string(title));
    if (p.empty()) p = importer_end_file(im, tail);
    if (!p.empty()) return fail(json_where(doc, text), p);
  }
  if (!json_at_end(doc))
    return fail(json_where(doc, text + json.size()), "content after the document");
  return "";
}

}  // namespace kalvo
