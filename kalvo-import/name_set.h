// The names of the current file's first variables, in a table of fixed
// size: files may hold two variables of one name, which are both written
// and told. The first kNameSetNames names of a file are checked, so that a
// file of millions keeps its memory small, and a new file costs no clearing
// (each slot says which file filled it).
#ifndef KALVO_IMPORT_NAME_SET_H_
#define KALVO_IMPORT_NAME_SET_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kalvo {

inline constexpr std::size_t kNameSetNames = 4096;
// Longer names are not checked: the longest that a header takes, ten
// characters of the code page, is 30 bytes of UTF-8.
inline constexpr std::size_t kNameSetNameMax = 31;

struct NameSlot {
  std::uint32_t file = 0;  // the file that filled it; 0: none yet
  std::uint8_t size = 0;
  char bytes[kNameSetNameMax];
};

struct NameSet {
  std::unique_ptr<NameSlot[]> slots;  // twice kNameSetNames, made at the first name
  std::uint32_t file = 1;             // the current file's number
  std::size_t count = 0;              // names of the current file in the table
};

enum class NameSeen { kFirst, kAgain, kNotChecked };

// A new file begins: the names of the one before are forgotten.
void name_set_next_file(NameSet& s);

// Notes name for the current file: kAgain when it was noted before, or
// kNotChecked past the first kNameSetNames names, for a name over
// kNameSetNameMax bytes, or when the table cannot be made.
NameSeen name_set_note(NameSet& s, std::string_view name);

}  // namespace kalvo

#endif  // KALVO_IMPORT_NAME_SET_H_
