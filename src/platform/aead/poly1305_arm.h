#pragma once
#include <cstddef>
#include <cstdint>

// Poly1305 blocks in hand-written 32-bit ARM code (poly1305_arm.cpp), for ARMv7 and later in
// little-endian order, where word loads may be unaligned.
// Defining TAVAN_AEAD_PORTABLE leaves it out, so that the portable C++ can be tested here too.
#if defined(__arm__) && defined(__ARMEL__) && defined(__ARM_ARCH) && __ARM_ARCH >= 7 && \
    !defined(__aarch64__) && !defined(TAVAN_AEAD_PORTABLE)
#define TAVAN_POLY1305_ARM 1

// Absorbs `count` (at least 1) 16-byte blocks, each with the 2^128 bit set, into the
// accumulator h (four words and a top word) with the clamped r (four words).
extern "C" void tavan_poly1305_blocks_arm(std::uint32_t h[5], const std::uint32_t r[4],
                                          const std::uint8_t* data, std::size_t count);

#endif
