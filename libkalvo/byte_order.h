// Little-endian field decoding, independent of the host's byte order.
#ifndef KALVO_BYTE_ORDER_H_
#define KALVO_BYTE_ORDER_H_

#include <bit>
#include <cstdint>

namespace kalvo {

inline std::uint16_t load_u16le(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Spelled out byte by byte, which compilers turn into one load on a
// little-endian host (a loop they leave as eight).
inline std::uint64_t load_u64le(const unsigned char* p) {
  return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16 |
         std::uint64_t{p[3]} << 24 | std::uint64_t{p[4]} << 32 | std::uint64_t{p[5]} << 40 |
         std::uint64_t{p[6]} << 48 | std::uint64_t{p[7]} << 56;
}

inline double load_f64le(const unsigned char* p) { return std::bit_cast<double>(load_u64le(p)); }

inline void store_u16le(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline void store_u64le(unsigned char* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

inline void store_f64le(unsigned char* p, double v) {
  store_u64le(p, std::bit_cast<std::uint64_t>(v));
}

}  // namespace kalvo

#endif  // KALVO_BYTE_ORDER_H_
