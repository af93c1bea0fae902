// Keccak-f[1600] on bit-interleaved lanes: the form for 32-bit targets. A 64-bit rotation by
// 2k moves both halves by k; by 2k + 1 it swaps them, the odd half moving by k + 1 and the even
// half by k. The round constants are split the same way.
#include <bit>

#include "platform/mlkem/keccak_f1600.h"

namespace tavan::keccak {
namespace {

constexpr std::uint32_t evenConstants[24] = {
    0x00000001, 0x00000000, 0x00000000, 0x00000000, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000000, 0x00000000, 0x00000001, 0x00000000, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000001, 0x00000000, 0x00000001, 0x00000000,
};
constexpr std::uint32_t oddConstants[24] = {
    0x00000000, 0x00000089, 0x8000008b, 0x80008080, 0x0000008b, 0x00008000, 0x80008088, 0x80000082,
    0x0000000b, 0x0000000a, 0x00008082, 0x00008003, 0x0000808b, 0x8000000b, 0x8000008a, 0x80000081,
    0x80000081, 0x80000008, 0x00000083, 0x80008003, 0x80008088, 0x80000088, 0x00008000, 0x80008082,
};

using std::rotl;

std::uint32_t load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void store32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// One step of the bit sort below: swaps the bits of x selected by mask with those shift places
// above them.
inline std::uint32_t swapBits(std::uint32_t x, std::uint32_t mask, int shift) {
  const std::uint32_t t = (x ^ (x >> shift)) & mask;
  return x ^ t ^ (t << shift);
}

// A little-endian lane (lo, hi) into its even and odd bits: each word first gathers its even
// bits into its low half and its odd bits into its high half.
inline void toInterleaved(std::uint32_t lo, std::uint32_t hi, std::uint32_t& even,
                          std::uint32_t& odd) {
  lo = swapBits(lo, 0x22222222u, 1), hi = swapBits(hi, 0x22222222u, 1);
  lo = swapBits(lo, 0x0c0c0c0cu, 2), hi = swapBits(hi, 0x0c0c0c0cu, 2);
  lo = swapBits(lo, 0x00f000f0u, 4), hi = swapBits(hi, 0x00f000f0u, 4);
  lo = swapBits(lo, 0x0000ff00u, 8), hi = swapBits(hi, 0x0000ff00u, 8);
  even = (lo & 0xffffu) | (hi << 16);
  odd = (lo >> 16) | (hi & 0xffff0000u);
}

// The inverse of toInterleaved.
inline void fromInterleaved(std::uint32_t even, std::uint32_t odd, std::uint32_t& lo,
                            std::uint32_t& hi) {
  lo = (even & 0xffffu) | (odd << 16);
  hi = (even >> 16) | (odd & 0xffff0000u);
  lo = swapBits(lo, 0x0000ff00u, 8), hi = swapBits(hi, 0x0000ff00u, 8);
  lo = swapBits(lo, 0x00f000f0u, 4), hi = swapBits(hi, 0x00f000f0u, 4);
  lo = swapBits(lo, 0x0c0c0c0cu, 2), hi = swapBits(hi, 0x0c0c0c0cu, 2);
  lo = swapBits(lo, 0x22222222u, 1), hi = swapBits(hi, 0x22222222u, 1);
}

}  // namespace

// Two rounds per pass, from a to e and back. Each round: theta (column parities c, their mix
// d), then rho and pi into the lanes b of one output plane, then chi on that plane; iota on its
// first lane. Every lane is a pair of words, e for its even bits and o for its odd bits.
void permute(Interleaved32& s) {
  std::uint32_t a00e = s.word[0], a00o = s.word[1], a10e = s.word[2], a10o = s.word[3],
                a20e = s.word[4], a20o = s.word[5], a30e = s.word[6], a30o = s.word[7],
                a40e = s.word[8], a40o = s.word[9];
  std::uint32_t a01e = s.word[10], a01o = s.word[11], a11e = s.word[12], a11o = s.word[13],
                a21e = s.word[14], a21o = s.word[15], a31e = s.word[16], a31o = s.word[17],
                a41e = s.word[18], a41o = s.word[19];
  std::uint32_t a02e = s.word[20], a02o = s.word[21], a12e = s.word[22], a12o = s.word[23],
                a22e = s.word[24], a22o = s.word[25], a32e = s.word[26], a32o = s.word[27],
                a42e = s.word[28], a42o = s.word[29];
  std::uint32_t a03e = s.word[30], a03o = s.word[31], a13e = s.word[32], a13o = s.word[33],
                a23e = s.word[34], a23o = s.word[35], a33e = s.word[36], a33o = s.word[37],
                a43e = s.word[38], a43o = s.word[39];
  std::uint32_t a04e = s.word[40], a04o = s.word[41], a14e = s.word[42], a14o = s.word[43],
                a24e = s.word[44], a24o = s.word[45], a34e = s.word[46], a34o = s.word[47],
                a44e = s.word[48], a44o = s.word[49];
  std::uint32_t e00e, e00o, e10e, e10o, e20e, e20o, e30e, e30o, e40e, e40o;
  std::uint32_t e01e, e01o, e11e, e11o, e21e, e21o, e31e, e31o, e41e, e41o;
  std::uint32_t e02e, e02o, e12e, e12o, e22e, e22o, e32e, e32o, e42e, e42o;
  std::uint32_t e03e, e03o, e13e, e13o, e23e, e23o, e33e, e33o, e43e, e43o;
  std::uint32_t e04e, e04o, e14e, e14o, e24e, e24o, e34e, e34o, e44e, e44o;
  std::uint32_t c0e, c0o, c1e, c1o, c2e, c2o, c3e, c3o, c4e, c4o;
  std::uint32_t d0e, d0o, d1e, d1o, d2e, d2o, d3e, d3o, d4e, d4o;
  std::uint32_t b0e, b0o, b1e, b1o, b2e, b2o, b3e, b3o, b4e, b4o;
  for (int round = 0; round < 24; round += 2) {
    c0e = a00e ^ a01e ^ a02e ^ a03e ^ a04e;
    c0o = a00o ^ a01o ^ a02o ^ a03o ^ a04o;
    c1e = a10e ^ a11e ^ a12e ^ a13e ^ a14e;
    c1o = a10o ^ a11o ^ a12o ^ a13o ^ a14o;
    c2e = a20e ^ a21e ^ a22e ^ a23e ^ a24e;
    c2o = a20o ^ a21o ^ a22o ^ a23o ^ a24o;
    c3e = a30e ^ a31e ^ a32e ^ a33e ^ a34e;
    c3o = a30o ^ a31o ^ a32o ^ a33o ^ a34o;
    c4e = a40e ^ a41e ^ a42e ^ a43e ^ a44e;
    c4o = a40o ^ a41o ^ a42o ^ a43o ^ a44o;
    d0e = c4e ^ rotl(c1o, 1);
    d0o = c4o ^ c1e;
    d1e = c0e ^ rotl(c2o, 1);
    d1o = c0o ^ c2e;
    d2e = c1e ^ rotl(c3o, 1);
    d2o = c1o ^ c3e;
    d3e = c2e ^ rotl(c4o, 1);
    d3o = c2o ^ c4e;
    d4e = c3e ^ rotl(c0o, 1);
    d4o = c3o ^ c0e;
    b0e = a00e ^ d0e;
    b0o = a00o ^ d0o;
    b1e = rotl(a11e ^ d1e, 22);
    b1o = rotl(a11o ^ d1o, 22);
    b2e = rotl(a22o ^ d2o, 22);
    b2o = rotl(a22e ^ d2e, 21);
    b3e = rotl(a33o ^ d3o, 11);
    b3o = rotl(a33e ^ d3e, 10);
    b4e = rotl(a44e ^ d4e, 7);
    b4o = rotl(a44o ^ d4o, 7);
    e00e = b0e ^ (~b1e & b2e) ^ evenConstants[round];
    e00o = b0o ^ (~b1o & b2o) ^ oddConstants[round];
    e10e = b1e ^ (~b2e & b3e);
    e10o = b1o ^ (~b2o & b3o);
    e20e = b2e ^ (~b3e & b4e);
    e20o = b2o ^ (~b3o & b4o);
    e30e = b3e ^ (~b4e & b0e);
    e30o = b3o ^ (~b4o & b0o);
    e40e = b4e ^ (~b0e & b1e);
    e40o = b4o ^ (~b0o & b1o);
    b0e = rotl(a30e ^ d3e, 14);
    b0o = rotl(a30o ^ d3o, 14);
    b1e = rotl(a41e ^ d4e, 10);
    b1o = rotl(a41o ^ d4o, 10);
    b2e = rotl(a02o ^ d0o, 2);
    b2o = rotl(a02e ^ d0e, 1);
    b3e = rotl(a13o ^ d1o, 23);
    b3o = rotl(a13e ^ d1e, 22);
    b4e = rotl(a24o ^ d2o, 31);
    b4o = rotl(a24e ^ d2e, 30);
    e01e = b0e ^ (~b1e & b2e);
    e01o = b0o ^ (~b1o & b2o);
    e11e = b1e ^ (~b2e & b3e);
    e11o = b1o ^ (~b2o & b3o);
    e21e = b2e ^ (~b3e & b4e);
    e21o = b2o ^ (~b3o & b4o);
    e31e = b3e ^ (~b4e & b0e);
    e31o = b3o ^ (~b4o & b0o);
    e41e = b4e ^ (~b0e & b1e);
    e41o = b4o ^ (~b0o & b1o);
    b0e = rotl(a10o ^ d1o, 1);
    b0o = a10e ^ d1e;
    b1e = rotl(a21e ^ d2e, 3);
    b1o = rotl(a21o ^ d2o, 3);
    b2e = rotl(a32o ^ d3o, 13);
    b2o = rotl(a32e ^ d3e, 12);
    b3e = rotl(a43e ^ d4e, 4);
    b3o = rotl(a43o ^ d4o, 4);
    b4e = rotl(a04e ^ d0e, 9);
    b4o = rotl(a04o ^ d0o, 9);
    e02e = b0e ^ (~b1e & b2e);
    e02o = b0o ^ (~b1o & b2o);
    e12e = b1e ^ (~b2e & b3e);
    e12o = b1o ^ (~b2o & b3o);
    e22e = b2e ^ (~b3e & b4e);
    e22o = b2o ^ (~b3o & b4o);
    e32e = b3e ^ (~b4e & b0e);
    e32o = b3o ^ (~b4o & b0o);
    e42e = b4e ^ (~b0e & b1e);
    e42o = b4o ^ (~b0o & b1o);
    b0e = rotl(a40o ^ d4o, 14);
    b0o = rotl(a40e ^ d4e, 13);
    b1e = rotl(a01e ^ d0e, 18);
    b1o = rotl(a01o ^ d0o, 18);
    b2e = rotl(a12e ^ d1e, 5);
    b2o = rotl(a12o ^ d1o, 5);
    b3e = rotl(a23o ^ d2o, 8);
    b3o = rotl(a23e ^ d2e, 7);
    b4e = rotl(a34e ^ d3e, 28);
    b4o = rotl(a34o ^ d3o, 28);
    e03e = b0e ^ (~b1e & b2e);
    e03o = b0o ^ (~b1o & b2o);
    e13e = b1e ^ (~b2e & b3e);
    e13o = b1o ^ (~b2o & b3o);
    e23e = b2e ^ (~b3e & b4e);
    e23o = b2o ^ (~b3o & b4o);
    e33e = b3e ^ (~b4e & b0e);
    e33o = b3o ^ (~b4o & b0o);
    e43e = b4e ^ (~b0e & b1e);
    e43o = b4o ^ (~b0o & b1o);
    b0e = rotl(a20e ^ d2e, 31);
    b0o = rotl(a20o ^ d2o, 31);
    b1e = rotl(a31o ^ d3o, 28);
    b1o = rotl(a31e ^ d3e, 27);
    b2e = rotl(a42o ^ d4o, 20);
    b2o = rotl(a42e ^ d4e, 19);
    b3e = rotl(a03o ^ d0o, 21);
    b3o = rotl(a03e ^ d0e, 20);
    b4e = rotl(a14e ^ d1e, 1);
    b4o = rotl(a14o ^ d1o, 1);
    e04e = b0e ^ (~b1e & b2e);
    e04o = b0o ^ (~b1o & b2o);
    e14e = b1e ^ (~b2e & b3e);
    e14o = b1o ^ (~b2o & b3o);
    e24e = b2e ^ (~b3e & b4e);
    e24o = b2o ^ (~b3o & b4o);
    e34e = b3e ^ (~b4e & b0e);
    e34o = b3o ^ (~b4o & b0o);
    e44e = b4e ^ (~b0e & b1e);
    e44o = b4o ^ (~b0o & b1o);

    c0e = e00e ^ e01e ^ e02e ^ e03e ^ e04e;
    c0o = e00o ^ e01o ^ e02o ^ e03o ^ e04o;
    c1e = e10e ^ e11e ^ e12e ^ e13e ^ e14e;
    c1o = e10o ^ e11o ^ e12o ^ e13o ^ e14o;
    c2e = e20e ^ e21e ^ e22e ^ e23e ^ e24e;
    c2o = e20o ^ e21o ^ e22o ^ e23o ^ e24o;
    c3e = e30e ^ e31e ^ e32e ^ e33e ^ e34e;
    c3o = e30o ^ e31o ^ e32o ^ e33o ^ e34o;
    c4e = e40e ^ e41e ^ e42e ^ e43e ^ e44e;
    c4o = e40o ^ e41o ^ e42o ^ e43o ^ e44o;
    d0e = c4e ^ rotl(c1o, 1);
    d0o = c4o ^ c1e;
    d1e = c0e ^ rotl(c2o, 1);
    d1o = c0o ^ c2e;
    d2e = c1e ^ rotl(c3o, 1);
    d2o = c1o ^ c3e;
    d3e = c2e ^ rotl(c4o, 1);
    d3o = c2o ^ c4e;
    d4e = c3e ^ rotl(c0o, 1);
    d4o = c3o ^ c0e;
    b0e = e00e ^ d0e;
    b0o = e00o ^ d0o;
    b1e = rotl(e11e ^ d1e, 22);
    b1o = rotl(e11o ^ d1o, 22);
    b2e = rotl(e22o ^ d2o, 22);
    b2o = rotl(e22e ^ d2e, 21);
    b3e = rotl(e33o ^ d3o, 11);
    b3o = rotl(e33e ^ d3e, 10);
    b4e = rotl(e44e ^ d4e, 7);
    b4o = rotl(e44o ^ d4o, 7);
    a00e = b0e ^ (~b1e & b2e) ^ evenConstants[round + 1];
    a00o = b0o ^ (~b1o & b2o) ^ oddConstants[round + 1];
    a10e = b1e ^ (~b2e & b3e);
    a10o = b1o ^ (~b2o & b3o);
    a20e = b2e ^ (~b3e & b4e);
    a20o = b2o ^ (~b3o & b4o);
    a30e = b3e ^ (~b4e & b0e);
    a30o = b3o ^ (~b4o & b0o);
    a40e = b4e ^ (~b0e & b1e);
    a40o = b4o ^ (~b0o & b1o);
    b0e = rotl(e30e ^ d3e, 14);
    b0o = rotl(e30o ^ d3o, 14);
    b1e = rotl(e41e ^ d4e, 10);
    b1o = rotl(e41o ^ d4o, 10);
    b2e = rotl(e02o ^ d0o, 2);
    b2o = rotl(e02e ^ d0e, 1);
    b3e = rotl(e13o ^ d1o, 23);
    b3o = rotl(e13e ^ d1e, 22);
    b4e = rotl(e24o ^ d2o, 31);
    b4o = rotl(e24e ^ d2e, 30);
    a01e = b0e ^ (~b1e & b2e);
    a01o = b0o ^ (~b1o & b2o);
    a11e = b1e ^ (~b2e & b3e);
    a11o = b1o ^ (~b2o & b3o);
    a21e = b2e ^ (~b3e & b4e);
    a21o = b2o ^ (~b3o & b4o);
    a31e = b3e ^ (~b4e & b0e);
    a31o = b3o ^ (~b4o & b0o);
    a41e = b4e ^ (~b0e & b1e);
    a41o = b4o ^ (~b0o & b1o);
    b0e = rotl(e10o ^ d1o, 1);
    b0o = e10e ^ d1e;
    b1e = rotl(e21e ^ d2e, 3);
    b1o = rotl(e21o ^ d2o, 3);
    b2e = rotl(e32o ^ d3o, 13);
    b2o = rotl(e32e ^ d3e, 12);
    b3e = rotl(e43e ^ d4e, 4);
    b3o = rotl(e43o ^ d4o, 4);
    b4e = rotl(e04e ^ d0e, 9);
    b4o = rotl(e04o ^ d0o, 9);
    a02e = b0e ^ (~b1e & b2e);
    a02o = b0o ^ (~b1o & b2o);
    a12e = b1e ^ (~b2e & b3e);
    a12o = b1o ^ (~b2o & b3o);
    a22e = b2e ^ (~b3e & b4e);
    a22o = b2o ^ (~b3o & b4o);
    a32e = b3e ^ (~b4e & b0e);
    a32o = b3o ^ (~b4o & b0o);
    a42e = b4e ^ (~b0e & b1e);
    a42o = b4o ^ (~b0o & b1o);
    b0e = rotl(e40o ^ d4o, 14);
    b0o = rotl(e40e ^ d4e, 13);
    b1e = rotl(e01e ^ d0e, 18);
    b1o = rotl(e01o ^ d0o, 18);
    b2e = rotl(e12e ^ d1e, 5);
    b2o = rotl(e12o ^ d1o, 5);
    b3e = rotl(e23o ^ d2o, 8);
    b3o = rotl(e23e ^ d2e, 7);
    b4e = rotl(e34e ^ d3e, 28);
    b4o = rotl(e34o ^ d3o, 28);
    a03e = b0e ^ (~b1e & b2e);
    a03o = b0o ^ (~b1o & b2o);
    a13e = b1e ^ (~b2e & b3e);
    a13o = b1o ^ (~b2o & b3o);
    a23e = b2e ^ (~b3e & b4e);
    a23o = b2o ^ (~b3o & b4o);
    a33e = b3e ^ (~b4e & b0e);
    a33o = b3o ^ (~b4o & b0o);
    a43e = b4e ^ (~b0e & b1e);
    a43o = b4o ^ (~b0o & b1o);
    b0e = rotl(e20e ^ d2e, 31);
    b0o = rotl(e20o ^ d2o, 31);
    b1e = rotl(e31o ^ d3o, 28);
    b1o = rotl(e31e ^ d3e, 27);
    b2e = rotl(e42o ^ d4o, 20);
    b2o = rotl(e42e ^ d4e, 19);
    b3e = rotl(e03o ^ d0o, 21);
    b3o = rotl(e03e ^ d0e, 20);
    b4e = rotl(e14e ^ d1e, 1);
    b4o = rotl(e14o ^ d1o, 1);
    a04e = b0e ^ (~b1e & b2e);
    a04o = b0o ^ (~b1o & b2o);
    a14e = b1e ^ (~b2e & b3e);
    a14o = b1o ^ (~b2o & b3o);
    a24e = b2e ^ (~b3e & b4e);
    a24o = b2o ^ (~b3o & b4o);
    a34e = b3e ^ (~b4e & b0e);
    a34o = b3o ^ (~b4o & b0o);
    a44e = b4e ^ (~b0e & b1e);
    a44o = b4o ^ (~b0o & b1o);
  }
  s.word[0] = a00e;
  s.word[1] = a00o;
  s.word[2] = a10e;
  s.word[3] = a10o;
  s.word[4] = a20e;
  s.word[5] = a20o;
  s.word[6] = a30e;
  s.word[7] = a30o;
  s.word[8] = a40e;
  s.word[9] = a40o;
  s.word[10] = a01e;
  s.word[11] = a01o;
  s.word[12] = a11e;
  s.word[13] = a11o;
  s.word[14] = a21e;
  s.word[15] = a21o;
  s.word[16] = a31e;
  s.word[17] = a31o;
  s.word[18] = a41e;
  s.word[19] = a41o;
  s.word[20] = a02e;
  s.word[21] = a02o;
  s.word[22] = a12e;
  s.word[23] = a12o;
  s.word[24] = a22e;
  s.word[25] = a22o;
  s.word[26] = a32e;
  s.word[27] = a32o;
  s.word[28] = a42e;
  s.word[29] = a42o;
  s.word[30] = a03e;
  s.word[31] = a03o;
  s.word[32] = a13e;
  s.word[33] = a13o;
  s.word[34] = a23e;
  s.word[35] = a23o;
  s.word[36] = a33e;
  s.word[37] = a33o;
  s.word[38] = a43e;
  s.word[39] = a43o;
  s.word[40] = a04e;
  s.word[41] = a04o;
  s.word[42] = a14e;
  s.word[43] = a14o;
  s.word[44] = a24e;
  s.word[45] = a24o;
  s.word[46] = a34e;
  s.word[47] = a34o;
  s.word[48] = a44e;
  s.word[49] = a44o;
}

void xorBlock(Interleaved32& s, const std::uint8_t* in, std::size_t lanes) {
  for (std::size_t i = 0; i < lanes; ++i) {
    std::uint32_t even, odd;
    toInterleaved(load32(in + 8 * i), load32(in + 8 * i + 4), even, odd);
    s.word[2 * i] ^= even;
    s.word[2 * i + 1] ^= odd;
  }
}

void extractBlock(const Interleaved32& s, std::uint8_t* out, std::size_t lanes) {
  for (std::size_t i = 0; i < lanes; ++i) {
    std::uint32_t lo, hi;
    fromInterleaved(s.word[2 * i], s.word[2 * i + 1], lo, hi);
    store32(out + 8 * i, lo);
    store32(out + 8 * i + 4, hi);
  }
}

}  // namespace tavan::keccak
