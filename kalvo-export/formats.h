// The functions of each format, called by writer.cc.
#ifndef KALVO_EXPORT_FORMATS_H_
#define KALVO_EXPORT_FORMATS_H_

#include <string>

#include "variable.h"
#include "writer.h"

namespace kalvo {

// Each gets the title already made valid UTF-8. Each *_variable writes
// the record of a variable and counts it in w.variables.
void json_start(Writer& w);
void json_begin_file(Writer& w, const std::string& title);
void json_variable(Writer& w, const Variable& v);
void jsonl_variable(Writer& w, const Variable& v);
void json_end_file(Writer& w);
void json_finish(Writer& w);
void csv_start(Writer& w);
void csv_begin_file(Writer& w, const std::string& title);
void csv_variable(Writer& w, const Variable& v);
// --raw (raw_fields.cc): the stored bytes of v in lower-case hex, written
// after the rest of its record at p; return the end, in room of kTailRoom.
// The code page's name, when not empty, follows (jsonl and csv: on every
// record, so that each tells how its texts were decoded).
char* put_raw_json(TextOut& o, char* p, const Variable& v, std::string_view encoding);
char* put_raw_csv(TextOut& o, char* p, const Variable& v, char delimiter,
                  std::string_view encoding);
// The code page's name at p, with kTailRoom after it (--raw, and jsonl
// with --encoding=auto).
char* put_encoding(TextOut& o, char* p, std::string_view encoding);
void sql_start(Writer& w);
void sql_begin_file(Writer& w, const std::string& title);
void sql_variable(Writer& w, const Variable& v);
void sql_finish(Writer& w);
// The SQL of PostgreSQL's dialect, whose rows go in a COPY.
void copy_start(Writer& w);
void copy_begin_file(Writer& w, const std::string& title);
void copy_variable(Writer& w, const Variable& v);
void copy_finish(Writer& w);

}  // namespace kalvo

#endif  // KALVO_EXPORT_FORMATS_H_
