// Layout of a memory file: no file header, no count, just variables back to
// back, each a 32-byte header followed at once by its value.
//
//   header: name[11] (NUL-terminated) | type | 4 skipped | width | decimals | 14 skipped
//
// Bit 7 of the type byte is ignored. For a character variable, width and
// decimals together are the little-endian 16-bit stored length of the value.
#ifndef KALVO_MEMFILE_FORMAT_H_
#define KALVO_MEMFILE_FORMAT_H_

#include <cstddef>

namespace kalvo {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kNameSize = 11;
inline constexpr std::size_t kTypeOffset = 11;
inline constexpr std::size_t kWidthOffset = 16;
inline constexpr std::size_t kDecimalsOffset = 17;

inline constexpr unsigned char kTypeMask = 0x7F;

inline constexpr unsigned char kTypeCharacter = 'C';
inline constexpr unsigned char kTypeNumeric = 'N';
inline constexpr unsigned char kTypeDate = 'D';
inline constexpr unsigned char kTypeLogical = 'L';

// Value sizes of the fixed-size kinds; any other letter has no value.
inline constexpr std::size_t kDoubleValueSize = 8;
inline constexpr std::size_t kLogicalValueSize = 1;

// The name column is padded to this many characters.
inline constexpr std::size_t kNameColumn = 10;

}  // namespace kalvo

#endif  // KALVO_MEMFILE_FORMAT_H_
