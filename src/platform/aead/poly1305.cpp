#include "platform/aead/poly1305.h"

#include <cstring>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include "platform/aead/words.h"

namespace tavan::aead {

void Poly1305::update(const std::uint8_t* data, std::size_t len) {
  blocks(data, len / 16);
  if (len % 16) {
    std::uint8_t last[16] = {};
    std::memcpy(last, data + len / 16 * 16, len % 16);
    blocks(last, 1);
  }
}

#if defined(__SIZEOF_INT128__)

// h = h0 + h1 2^64 + h2 2^128 with h2 a few bits; r = r0 + r1 2^64. Clamping leaves r1 a
// multiple of 4, so h1 r1 2^128 = h1 (r1 / 4) 2^130 = 5 h1 r1 / 4 (mod 2^130 - 5).

using u128 = unsigned __int128;

Poly1305::Poly1305(const std::uint8_t key[32]) {
  r0_ = load64le(key) & 0x0ffffffc0fffffffull;
  r1_ = load64le(key + 8) & 0x0ffffffc0ffffffcull;
  for (int i = 0; i < 4; ++i) s_[i] = load32le(key + 16 + 4 * i);
}

namespace {

// a + b + carry in, with the carry out: one add-with-carry instruction where there is one.
inline std::uint64_t addCarry(std::uint64_t a, std::uint64_t b, unsigned char& carry) {
#if defined(__x86_64__)
  unsigned long long sum;
  carry = _addcarry_u64(carry, a, b, &sum);
  return sum;
#else
  const u128 sum = static_cast<u128>(a) + b + carry;
  carry = static_cast<unsigned char>(sum >> 64);
  return static_cast<std::uint64_t>(sum);
#endif
}

}  // namespace

// Sums of 128-bit products are carried by hand in 64-bit halves: GCC keeps those in registers,
// where it spills whole 128-bit additions to the stack.
void Poly1305::blocks(const std::uint8_t* data, std::size_t count) {
  const std::uint64_t r0 = r0_, r1 = r1_, s1 = r1 + (r1 >> 2);
  std::uint64_t h0 = h0_, h1 = h1_, h2 = h2_;
  auto lo = [](u128 v) { return static_cast<std::uint64_t>(v); };
  auto hi = [](u128 v) { return static_cast<std::uint64_t>(v >> 64); };
  for (; count > 0; --count, data += 16) {
    unsigned char c = 0;
    h0 = addCarry(h0, load64le(data), c);
    h1 = addCarry(h1, load64le(data + 8), c);
    h2 += c + 1u;

    const u128 a = static_cast<u128>(h0) * r0, b = static_cast<u128>(h1) * s1;
    const u128 m = static_cast<u128>(h0) * r1, n = static_cast<u128>(h1) * r0;
    // d0 = a + b; d1 = m + n + h2 s1 + the high half of d0; d2 = h2 r0 + the carry of d1.
    c = 0;
    const std::uint64_t d0 = addCarry(lo(a), lo(b), c);
    const std::uint64_t d0high = addCarry(hi(a), hi(b), c);
    c = 0;
    std::uint64_t d1 = addCarry(lo(m), lo(n), c);
    std::uint64_t d1high = addCarry(hi(m), hi(n), c);
    c = 0;
    d1 = addCarry(d1, h2 * s1, c);
    d1high = addCarry(d1high, 0, c);
    c = 0;
    d1 = addCarry(d1, d0high, c);
    d1high = addCarry(d1high, 0, c);
    const std::uint64_t d2 = h2 * r0 + d1high;

    // Fold what lies at 2^130 and above back in, times 5.
    c = 0;
    h0 = addCarry(d0, (d2 & ~std::uint64_t{3}) + (d2 >> 2), c);
    h1 = addCarry(d1, 0, c);
    h2 = (d2 & 3) + c;
  }
  h0_ = h0;
  h1_ = h1;
  h2_ = h2;
}

void Poly1305::finish(std::uint8_t tag[16]) {
  // h < 2p here, so one conditional subtraction of p reduces it fully: take h + 5 - 2^130
  // when that is not negative.
  std::uint64_t h0 = h0_, h1 = h1_, h2 = h2_;
  const u128 g0 = static_cast<u128>(h0) + 5;
  const u128 g1 = static_cast<u128>(h1) + static_cast<std::uint64_t>(g0 >> 64);
  const std::uint64_t g2 = h2 + static_cast<std::uint64_t>(g1 >> 64);
  const std::uint64_t useG = 0 - (g2 >> 2);
  h0 = (h0 & ~useG) | (static_cast<std::uint64_t>(g0) & useG);
  h1 = (h1 & ~useG) | (static_cast<std::uint64_t>(g1) & useG);
  const u128 t0 = static_cast<u128>(h0) + (static_cast<std::uint64_t>(s_[1]) << 32 | s_[0]);
  const std::uint64_t t1 = h1 + (static_cast<std::uint64_t>(s_[3]) << 32 | s_[2]) +
                           static_cast<std::uint64_t>(t0 >> 64);
  store64le(tag, static_cast<std::uint64_t>(t0));
  store64le(tag + 8, t1);
}

#else

// h and r in five 26-bit limbs; a product term at 2^130 and above comes back times 5, so the
// limbs of r beyond the first are kept premultiplied by 5.

namespace {
constexpr std::uint32_t mask26 = 0x3ffffff;
}

Poly1305::Poly1305(const std::uint8_t key[32]) {
  const std::uint32_t w0 = load32le(key) & 0x0fffffff, w1 = load32le(key + 4) & 0x0ffffffc,
                      w2 = load32le(key + 8) & 0x0ffffffc, w3 = load32le(key + 12) & 0x0ffffffc;
  r_[0] = w0 & mask26;
  r_[1] = ((w0 >> 26) | (w1 << 6)) & mask26;
  r_[2] = ((w1 >> 20) | (w2 << 12)) & mask26;
  r_[3] = ((w2 >> 14) | (w3 << 18)) & mask26;
  r_[4] = w3 >> 8;
  for (int i = 0; i < 4; ++i) s_[i] = load32le(key + 16 + 4 * i);
}

void Poly1305::blocks(const std::uint8_t* data, std::size_t count) {
  const std::uint32_t r0 = r_[0], r1 = r_[1], r2 = r_[2], r3 = r_[3], r4 = r_[4];
  const std::uint32_t s1 = r1 * 5, s2 = r2 * 5, s3 = r3 * 5, s4 = r4 * 5;
  std::uint32_t h0 = h_[0], h1 = h_[1], h2 = h_[2], h3 = h_[3], h4 = h_[4];
  auto mul = [](std::uint32_t a, std::uint32_t b) -> std::uint64_t {
    return static_cast<std::uint64_t>(a) * b;
  };
  for (; count > 0; --count, data += 16) {
    const std::uint32_t m0 = load32le(data), m1 = load32le(data + 4), m2 = load32le(data + 8),
                        m3 = load32le(data + 12);
    h0 += m0 & mask26;
    h1 += ((m0 >> 26) | (m1 << 6)) & mask26;
    h2 += ((m1 >> 20) | (m2 << 12)) & mask26;
    h3 += ((m2 >> 14) | (m3 << 18)) & mask26;
    h4 += (m3 >> 8) | (1u << 24);

    const std::uint64_t d0 = mul(h0, r0) + mul(h1, s4) + mul(h2, s3) + mul(h3, s2) + mul(h4, s1);
    std::uint64_t d1 = mul(h0, r1) + mul(h1, r0) + mul(h2, s4) + mul(h3, s3) + mul(h4, s2);
    std::uint64_t d2 = mul(h0, r2) + mul(h1, r1) + mul(h2, r0) + mul(h3, s4) + mul(h4, s3);
    std::uint64_t d3 = mul(h0, r3) + mul(h1, r2) + mul(h2, r1) + mul(h3, r0) + mul(h4, s4);
    std::uint64_t d4 = mul(h0, r4) + mul(h1, r3) + mul(h2, r2) + mul(h3, r1) + mul(h4, r0);

    h0 = static_cast<std::uint32_t>(d0) & mask26;
    d1 += d0 >> 26;
    h1 = static_cast<std::uint32_t>(d1) & mask26;
    d2 += d1 >> 26;
    h2 = static_cast<std::uint32_t>(d2) & mask26;
    d3 += d2 >> 26;
    h3 = static_cast<std::uint32_t>(d3) & mask26;
    d4 += d3 >> 26;
    h4 = static_cast<std::uint32_t>(d4) & mask26;
    h0 += static_cast<std::uint32_t>(d4 >> 26) * 5;
    h1 += h0 >> 26;
    h0 &= mask26;
  }
  h_[0] = h0;
  h_[1] = h1;
  h_[2] = h2;
  h_[3] = h3;
  h_[4] = h4;
}

void Poly1305::finish(std::uint8_t tag[16]) {
  std::uint32_t h0 = h_[0], h1 = h_[1], h2 = h_[2], h3 = h_[3], h4 = h_[4];
  // Carry fully, so that every limb is below 2^26 and h < 2^130 + small.
  h2 += h1 >> 26;
  h1 &= mask26;
  h3 += h2 >> 26;
  h2 &= mask26;
  h4 += h3 >> 26;
  h3 &= mask26;
  h0 += (h4 >> 26) * 5;
  h4 &= mask26;
  h1 += h0 >> 26;
  h0 &= mask26;
  // Now h < 2p: subtract p when h + 5 reaches 2^130.
  std::uint32_t g0 = h0 + 5;
  std::uint32_t g1 = h1 + (g0 >> 26);
  g0 &= mask26;
  std::uint32_t g2 = h2 + (g1 >> 26);
  g1 &= mask26;
  std::uint32_t g3 = h3 + (g2 >> 26);
  g2 &= mask26;
  std::uint32_t g4 = h4 + (g3 >> 26);
  g3 &= mask26;
  const std::uint32_t useG = 0 - (g4 >> 26);
  g4 &= mask26;
  h0 = (h0 & ~useG) | (g0 & useG);
  h1 = (h1 & ~useG) | (g1 & useG);
  h2 = (h2 & ~useG) | (g2 & useG);
  h3 = (h3 & ~useG) | (g3 & useG);
  h4 = (h4 & ~useG) | (g4 & useG);
  // Back to 32-bit words, with carries rather than ORs: h1 may still be exactly 2^26.
  std::uint64_t t = h0 + (static_cast<std::uint64_t>(h1) << 26);
  const std::uint64_t parts[3] = {static_cast<std::uint64_t>(h2) << 20,
                                  static_cast<std::uint64_t>(h3) << 14,
                                  static_cast<std::uint64_t>(h4) << 8};
  std::uint32_t w[4];
  w[0] = static_cast<std::uint32_t>(t);
  for (int i = 0; i < 3; ++i) {
    t = (t >> 32) + parts[i];
    w[i + 1] = static_cast<std::uint32_t>(t);
  }
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    carry += static_cast<std::uint64_t>(w[i]) + s_[i];
    store32le(tag + 4 * i, static_cast<std::uint32_t>(carry));
    carry >>= 32;
  }
}

#endif

}  // namespace tavan::aead
