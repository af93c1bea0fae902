#pragma once
// 32-bit ARM. The hand-written ChaCha20 and Poly1305 blocks load and store words at any
// alignment and Poly1305's take UMAAL: both ARMv6 and later, in ARM or Thumb-2 state, little
// endian. ARMv5 (the armel build) has neither and takes the portable C++.
#if defined(__ARMEL__) && __ARM_ARCH >= 6 && defined(__ARM_FEATURE_UNALIGNED) && \
    (!defined(__thumb__) || defined(__thumb2__))
#define TAVAN_CHACHA20_ARM 1
#define TAVAN_POLY1305_ARM 1
#endif
