#pragma once
#include <cstdint>
#include <cstring>

namespace tavan::aead {

// Word loads and stores at any alignment; memcpy compiles to a single (byte-swapped) access.

inline std::uint32_t load32le(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}

inline void store32le(std::uint8_t* p, std::uint32_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  std::memcpy(p, &v, 4);
}

inline std::uint32_t load32be(const std::uint8_t* p) { return __builtin_bswap32(load32le(p)); }
inline void store32be(std::uint8_t* p, std::uint32_t v) { store32le(p, __builtin_bswap32(v)); }

inline std::uint64_t load64le(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

inline void store64le(std::uint8_t* p, std::uint64_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  std::memcpy(p, &v, 8);
}

inline std::uint64_t load64be(const std::uint8_t* p) { return __builtin_bswap64(load64le(p)); }
inline void store64be(std::uint8_t* p, std::uint64_t v) { store64le(p, __builtin_bswap64(v)); }

inline constexpr std::uint32_t rotl32(std::uint32_t v, int n) {
  return (v << n) | (v >> ((32 - n) & 31));
}

}  // namespace tavan::aead
