// The export's jsonl: one record per line, read forward in blocks, a window
// of whole lines at a time (jsonl_window.h).
#ifndef KALVO_IMPORT_JSONL_INPUT_H_
#define KALVO_IMPORT_JSONL_INPUT_H_

#include <string>

#include "importer.h"
#include "input.h"

namespace kalvo {

// Returns "" when the whole input was read and imported, else the problem
// with its place: "INPUT:LINE:COLUMN: [variable NAME: ]what".
std::string import_jsonl(InputBuffer& in, Importer& im);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSONL_INPUT_H_
