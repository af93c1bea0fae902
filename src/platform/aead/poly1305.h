#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/aead/backend.h"

namespace tavan::aead {

// Poly1305 (RFC 8439) in plain integer arithmetic: 64-bit limbs (poly1305_limbs64.cpp) or
// 32-bit words (poly1305_words32.cpp), as backend.h picks; the block loop may be hand-written
// for the target (poly1305_x86_64.cpp, poly1305_arm.cpp).
class Poly1305 {
 public:
  // key: r (clamped here) and then s, 32 bytes, used for one message only.
  explicit Poly1305(const std::uint8_t key[32]);

  // Absorbs len bytes; a last partial block is padded with zeros to 16 bytes and absorbed as a
  // whole block, which is the padding of the ChaCha20-Poly1305 construction.
  void update(const std::uint8_t* data, std::size_t len);
  void finish(std::uint8_t tag[16]);

 private:
  void blocks(const std::uint8_t* data, std::size_t count);

#if defined(TAVAN_POLY1305_LIMBS64)
  std::uint64_t r0_, r1_, h0_ = 0, h1_ = 0, h2_ = 0;
#else
  std::uint32_t r_[4], h_[5] = {};
#endif
  std::uint32_t s_[4];
};

}  // namespace tavan::aead
