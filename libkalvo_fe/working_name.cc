/*
 * Builds the upper-case name with its default extension: "a.b" gives "A.B.MEM", while "data.x"
 * gives "DATA.X".
 */
#include "libkalvo_fe/working_name.h"

namespace kalvo {

std::string working_name(std::string_view arg) {
  std::string name(arg);
  if (arg.size() <= 4 || arg.find('.') == std::string_view::npos) name += ".mem";
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

}  // namespace kalvo
