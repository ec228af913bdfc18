// The export's json: one document, held whole.
#ifndef KALVO_IMPORT_JSON_INPUT_H_
#define KALVO_IMPORT_JSON_INPUT_H_

#include <string>

#include "importer.h"
#include "input_buffer.h"

namespace kalvo {

// Returns "" when the whole input was read and imported, else the problem
// with its place: "INPUT:LINE:COLUMN: [variable NAME: ]what".
std::string import_json(InputBuffer& in, Importer& im);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSON_INPUT_H_
