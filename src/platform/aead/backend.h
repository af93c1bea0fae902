#pragma once
// The one place that picks the ciphers' code for the target being built: a small header per
// target names the hand-written parts its instructions allow; everything else, and everything
// when TAVAN_AEAD_PORTABLE is defined (so that this machine tests those paths too), is the
// portable C++.
#if !defined(TAVAN_AEAD_PORTABLE)
#if defined(__x86_64__)
#include "platform/aead/backend/x86_64.h"
#elif defined(__arm__)
#include "platform/aead/backend/arm.h"
#endif
#endif

// Poly1305's arithmetic: 64-bit limbs where the compiler has 128-bit products, 32-bit words
// with 32x32-bit products elsewhere.
#if defined(__SIZEOF_INT128__)
#define TAVAN_POLY1305_LIMBS64 1
#endif
