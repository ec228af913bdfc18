// One line of jsonl, parsed alone into a record: what every reader of jsonl
// takes its records and messages from.
#ifndef KALVO_IMPORT_JSONL_LINE_H_
#define KALVO_IMPORT_JSONL_LINE_H_

#include <cstddef>
#include <string>

#include "record.h"
#include "simdjson.h"

namespace kalvo {

enum class LineKind : unsigned char { kBlank, kRecord, kBad };

struct JsonlLine {
  const std::string* input;  // its name, for messages
  const char* start;         // the line, without its newline
  std::size_t len;
  const char* readable_end;  // the bytes up to here (padding too) may be read
  std::size_t number;        // the line's number
};

inline bool is_line_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Parses the line into r with parser (its texts may point into parser's
// buffer, until its next parse). kBad: *problem, when problem is not null,
// is the message with its place ("INPUT:LINE:COLUMN: ...").
LineKind parse_jsonl_line(simdjson::ondemand::parser& parser, const JsonlLine& line, Record& r,
                          std::string* problem);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSONL_LINE_H_
