// The name under which a command-line word is opened and shown.
#ifndef KALVO_FE_WORKING_NAME_H_
#define KALVO_FE_WORKING_NAME_H_

#include <string>
#include <string_view>

namespace kalvo {

// Words of 4 characters or fewer, and longer ones without any dot, get
// ".mem"; then a to z become A to Z and every other byte stays.
std::string working_name(std::string_view arg);

}  // namespace kalvo

#endif  // KALVO_FE_WORKING_NAME_H_
