// The memory-file format, for every program that reads one: the layout,
// the value size of each type, and where a file ends. No file header, no
// count, just variables back to back, each a 32-byte header followed at
// once by its value.
//
//   header: name[11] (NUL-terminated) | type | 4 skipped | width | decimals | 14 skipped
//
// Bit 7 of the type byte is ignored. For a character variable, width and
// decimals together are the little-endian 16-bit stored length of the value.
#ifndef KALVO_MEMFILE_FORMAT_H_
#define KALVO_MEMFILE_FORMAT_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "block_reader.h"
#include "byte_order.h"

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

// True for the type letters that have a value: C, N, D and L. Any other
// (the NUL byte too) has none, and what follows it may be no variable.
inline constexpr bool has_value(unsigned char type) {
  return type == kTypeCharacter || type == kTypeNumeric || type == kTypeDate ||
         type == kTypeLogical;
}

// Value sizes of the fixed-size kinds; any other letter has no value.
inline constexpr std::size_t kDoubleValueSize = 8;
inline constexpr std::size_t kLogicalValueSize = 1;

// Trailing bytes after the last variable are fewer than a header.
inline constexpr std::size_t kMaxTailSize = kHeaderSize - 1;

// The name column of the listing is padded to this many characters.
inline constexpr std::size_t kNameColumn = 10;

// The next variable header of the file behind in, or nullptr when a whole
// header cannot be read: the file ends there, and a shorter tail (such as
// the single 0x1A byte that MS-DOS programs leave) is never a variable.
// The header is in the input block or, across a block edge, in scratch
// (kHeaderSize bytes); the next read from in may overwrite it.
inline const unsigned char* next_header(BlockReader& in, unsigned char* scratch) {
  std::size_t got;
  const unsigned char* header = reader_take(in, kHeaderSize, scratch, &got);
  return got == kHeaderSize ? header : nullptr;
}

// The same, and when it gives nullptr, *tail_len receives the count of the
// bytes that were left, too few for a header: they are in scratch.
inline const unsigned char* next_header(BlockReader& in, unsigned char* scratch,
                                        std::size_t* tail_len) {
  const unsigned char* header = reader_take(in, kHeaderSize, scratch, tail_len);
  return *tail_len == kHeaderSize ? header : nullptr;
}

// The type letter: byte 11 with bit 7 cleared, whatever it then is.
inline unsigned char header_type(const unsigned char* header) {
  return header[kTypeOffset] & kTypeMask;
}

// Marks the zero bytes of w: the lowest marked byte is its first zero byte
// (bytes above it may be marked wrongly, through the borrow).
inline std::uint64_t zero_bytes(std::uint64_t w) {
  return (w - 0x0101010101010101u) & ~w & 0x8080808080808080u;
}

// The length of the name: its bytes up to the first NUL, at most the 11 of
// the field, searched as two overlapping 8-byte words.
inline std::size_t header_name_length(const unsigned char* header) {
  const unsigned char* name = header + kNameOffset;
  if (std::uint64_t z = zero_bytes(load_u64le(name)); z != 0)
    return static_cast<std::size_t>(std::countr_zero(z)) / 8;
  constexpr std::size_t kTail = kNameSize - 8;
  if (std::uint64_t z = zero_bytes(load_u64le(name + kTail)); z != 0)
    return kTail + static_cast<std::size_t>(std::countr_zero(z)) / 8;
  return kNameSize;
}

// The stored length of a character value: the width and decimals bytes
// read together as one little-endian 16-bit number.
inline std::size_t stored_length(const unsigned char* header) {
  return load_u16le(header + kWidthOffset);
}

// The value sizes of the fixed-size kinds by type letter: 8 for N and D, 1
// for L, and 0 for C (whose size is in its header) and every other letter.
inline constexpr std::array<unsigned char, 128> kFixedValueSizes = [] {
  std::array<unsigned char, 128> sizes{};
  sizes[kTypeNumeric] = kDoubleValueSize;
  sizes[kTypeDate] = kDoubleValueSize;
  sizes[kTypeLogical] = kLogicalValueSize;
  return sizes;
}();

// How many value bytes follow the header of the given type letter (as
// header_type gives it): the stored length for C, 8 for N and D, 1 for L,
// none for any other letter. A table rather than a switch, as the readers
// ask it of every variable.
inline std::size_t value_size(unsigned char type, const unsigned char* header) {
  return type == kTypeCharacter ? stored_length(header) : kFixedValueSizes[type & kTypeMask];
}
inline std::size_t value_size(const unsigned char* header) {
  return value_size(header_type(header), header);
}

// The width and decimals as they are shown: a character variable shows its
// width byte less one, since the stored length counts the terminating NUL.
inline int shown_width(unsigned char type, unsigned char width_byte) {
  return type == kTypeCharacter ? width_byte - 1 : width_byte;
}
inline int shown_width(const unsigned char* header) {
  return shown_width(header_type(header), header[kWidthOffset]);
}
inline int shown_decimals(const unsigned char* header) { return header[kDecimalsOffset]; }

}  // namespace kalvo

#endif  // KALVO_MEMFILE_FORMAT_H_
