#pragma once
#include <cstddef>
#include <cstdint>

namespace tavan::aead {

// Compares two tags in time that depends only on their length, so that a forger learns
// nothing from how long a rejection took.
inline bool tagsEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::uint32_t diff = 0;
  for (std::size_t i = 0; i < n; ++i) diff |= static_cast<std::uint32_t>(a[i] ^ b[i]);
  // Keep the compiler from turning the loop into an early exit.
  __asm__("" : "+r"(diff));
  return diff == 0;
}

}  // namespace tavan::aead
