// The export's json: an array of files, each an object of its name and its
// variables, read forward in blocks, one variable's object at a time.
#ifndef KALVO_IMPORT_JSON_INPUT_H_
#define KALVO_IMPORT_JSON_INPUT_H_

#include <string>

#include "importer.h"
#include "input.h"

namespace kalvo {

// Returns "" when the whole input was read and imported, else the problem
// with its place: "INPUT:LINE:COLUMN: [variable NAME: ]what".
std::string import_json(InputBuffer& in, Importer& im);

}  // namespace kalvo

#endif  // KALVO_IMPORT_JSON_INPUT_H_
