#include "platform/aead/poly1305.h"

#include <cstring>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include "platform/aead/poly1305_arm.h"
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

#if defined(__x86_64__) && !defined(TAVAN_AEAD_PORTABLE)

// In assembly on x86-64 (TAVAN_AEAD_PORTABLE builds the C++ below instead): the compiler
// moves the halves of the products around more than needed and spills one. The products are
// made in an order that needs few moves into rax:
// d0 = h0 r0 + h1 s1 in (h0, d1), d1 = h0 r1 + h1 r0 + h2 s1 + d0's high half in (d2, d3),
// d2 = h2 r0 + the carries in d3.
void Poly1305::blocks(const std::uint8_t* data, std::size_t count) {
  if (count == 0) return;
  const std::uint64_t r0 = r0_, r1 = r1_, s1 = r1 + (r1 >> 2);
  std::uint64_t h0 = h0_, h1 = h1_, h2 = h2_;
  std::uint64_t d1, d2, d3, a, d;
  __asm__(
      "addq (%[p]), %[h0]\n\t"
      "adcq 8(%[p]), %[h1]\n\t"
      "adcq $1, %[h2]\n\t"
      "leaq 16(%[p]), %[p]\n\t"
      "1:\n\t"
      "movq %[r1], %%rax\n\t"
      "mulq %[h0]\n\t"
      "movq %%rax, %[d2]\n\t"
      "movq %[r0], %%rax\n\t"
      "movq %%rdx, %[d3]\n\t"
      "mulq %[h0]\n\t"
      "movq %%rax, %[h0]\n\t"
      "movq %[r0], %%rax\n\t"
      "movq %%rdx, %[d1]\n\t"
      "mulq %[h1]\n\t"
      "addq %%rax, %[d2]\n\t"
      "movq %[s1], %%rax\n\t"
      "adcq %%rdx, %[d3]\n\t"
      "mulq %[h1]\n\t"
      "movq %[h2], %[h1]\n\t"
      "addq %%rax, %[h0]\n\t"
      "adcq %%rdx, %[d1]\n\t"
      "imulq %[s1], %[h1]\n\t"
      "addq %[h1], %[d2]\n\t"
      "movq %[d1], %[h1]\n\t"
      "adcq $0, %[d3]\n\t"
      "imulq %[r0], %[h2]\n\t"
      "addq %[d2], %[h1]\n\t"
      "adcq %[h2], %[d3]\n\t"
      // What lies at 2^130 and above comes back times 5: f = 5 (d3 / 4) in rax.
      "movq %[d3], %[h2]\n\t"
      "andq $3, %[h2]\n\t"
      "movq $-4, %%rax\n\t"
      "andq %[d3], %%rax\n\t"
      "shrq $2, %[d3]\n\t"
      "addq %[d3], %%rax\n\t"
      "decq %[n]\n\t"
      "jz 2f\n\t"
      // The next block goes in before f, which is ready last.
      "addq (%[p]), %[h0]\n\t"
      "adcq 8(%[p]), %[h1]\n\t"
      "adcq $1, %[h2]\n\t"
      "leaq 16(%[p]), %[p]\n\t"
      "2:\n\t"
      "addq %%rax, %[h0]\n\t"
      "adcq $0, %[h1]\n\t"
      "adcq $0, %[h2]\n\t"
      "testq %[n], %[n]\n\t"
      "jnz 1b"
      : [h0] "+&r"(h0), [h1] "+&r"(h1), [h2] "+&r"(h2), [p] "+&r"(data), [n] "+&r"(count),
        [d1] "=&r"(d1), [d2] "=&r"(d2), [d3] "=&r"(d3), "=&a"(a), "=&d"(d)
      : [r0] "r"(r0), [r1] "r"(r1), [s1] "r"(s1)
      : "cc", "memory");
  h0_ = h0;
  h1_ = h1;
  h2_ = h2;
}

#else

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

    // Each product is added in as soon as it is made, so that few halves are live at once.
    // d0 = h0 r0 + h1 s1; d1 = h0 r1 + h1 r0 + h2 s1 + the high half of d0; d2 = h2 r0 +
    // the carry of d1.
    u128 p = static_cast<u128>(h0) * r0;
    std::uint64_t d0 = lo(p), d0high = hi(p);
    p = static_cast<u128>(h1) * s1;
    c = 0;
    d0 = addCarry(d0, lo(p), c);
    d0high = addCarry(d0high, hi(p), c);
    p = static_cast<u128>(h0) * r1;
    std::uint64_t d1 = lo(p), d1high = hi(p);
    p = static_cast<u128>(h1) * r0;
    c = 0;
    d1 = addCarry(d1, lo(p), c);
    d1high = addCarry(d1high, hi(p), c);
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

#endif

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
  const std::uint64_t t1 =
      h1 + (static_cast<std::uint64_t>(s_[3]) << 32 | s_[2]) + static_cast<std::uint64_t>(t0 >> 64);
  store64le(tag, static_cast<std::uint64_t>(t0));
  store64le(tag + 8, t1);
}

#else

// h in four 32-bit words and a few bits more, r in four words. Clamping leaves r's words below
// 2^28 and all but the first a multiple of 4, so a product term at 2^128 and above comes back
// as 5/4 of r's word (s below), and four products of a word each sum without overflow in 64
// bits. Radix 2^32 takes 20 multiply-accumulates and one carry chain a block, where 26-bit
// limbs take 25 and five carries.

namespace {

struct Wide {
  std::uint32_t lo, hi;
};

inline Wide product(std::uint32_t a, std::uint32_t b) {
  const std::uint64_t p = static_cast<std::uint64_t>(a) * b;
  return {static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(p >> 32)};
}

inline void accumulate(Wide& x, std::uint32_t a, std::uint32_t b) {
  const std::uint64_t p =
      (static_cast<std::uint64_t>(x.hi) << 32 | x.lo) + static_cast<std::uint64_t>(a) * b;
  x = {static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(p >> 32)};
}

// h += (m3, m2, m1, m0) + top * 2^128.
inline void add(std::uint32_t (&h)[5], std::uint32_t m0, std::uint32_t m1, std::uint32_t m2,
                std::uint32_t m3, std::uint32_t top) {
  const std::uint32_t m[4] = {m0, m1, m2, m3};
  std::uint64_t t = 0;
  for (int i = 0; i < 4; ++i) {
    t += static_cast<std::uint64_t>(h[i]) + m[i];
    h[i] = static_cast<std::uint32_t>(t);
    t >>= 32;
  }
  h[4] += static_cast<std::uint32_t>(t) + top;
}

// Adds the high half of `from` into `to`.
inline void carry(Wide& to, const Wide& from) {
  const std::uint64_t sum = static_cast<std::uint64_t>(to.lo) + from.hi;
  to.lo = static_cast<std::uint32_t>(sum);
  to.hi += static_cast<std::uint32_t>(sum >> 32);
}

}  // namespace

Poly1305::Poly1305(const std::uint8_t key[32]) {
  r_[0] = load32le(key) & 0x0fffffff;
  r_[1] = load32le(key + 4) & 0x0ffffffc;
  r_[2] = load32le(key + 8) & 0x0ffffffc;
  r_[3] = load32le(key + 12) & 0x0ffffffc;
  for (int i = 0; i < 4; ++i) s_[i] = load32le(key + 16 + 4 * i);
}

void Poly1305::blocks(const std::uint8_t* data, std::size_t count) {
#if defined(TAVAN_POLY1305_ARM)
  if (count > 0) tavan_poly1305_blocks_arm(h_, r_, data, count);
#else
  const std::uint32_t r0 = r_[0], r1 = r_[1], r2 = r_[2], r3 = r_[3];
  const std::uint32_t s1 = r1 + (r1 >> 2), s2 = r2 + (r2 >> 2), s3 = r3 + (r3 >> 2);
  std::uint32_t h[5] = {h_[0], h_[1], h_[2], h_[3], h_[4]};
  for (; count > 0; --count, data += 16) {
    add(h, load32le(data), load32le(data + 4), load32le(data + 8), load32le(data + 12), 1);
    const std::uint32_t h0 = h[0], h1 = h[1], h2 = h[2], h3 = h[3], h4 = h[4];

    Wide d0 = product(h0, r0);
    accumulate(d0, h1, s3);
    accumulate(d0, h2, s2);
    accumulate(d0, h3, s1);
    Wide d1 = product(h0, r1);
    accumulate(d1, h1, r0);
    accumulate(d1, h2, s3);
    accumulate(d1, h3, s2);
    accumulate(d1, h4, s1);
    Wide d2 = product(h0, r2);
    accumulate(d2, h1, r1);
    accumulate(d2, h2, r0);
    accumulate(d2, h3, s3);
    accumulate(d2, h4, s2);
    Wide d3 = product(h0, r3);
    accumulate(d3, h1, r2);
    accumulate(d3, h2, r1);
    accumulate(d3, h3, r0);
    accumulate(d3, h4, s3);
    carry(d1, d0);
    carry(d2, d1);
    carry(d3, d2);
    // h4 is at most 6 here, so the top word stays below 2^32 and so does 5/4 of it.
    const std::uint32_t d4 = h4 * r0 + d3.hi;

    // Fold what lies at 2^130 and above back in, times 5.
    h[0] = d0.lo;
    h[1] = d1.lo;
    h[2] = d2.lo;
    h[3] = d3.lo;
    h[4] = d4 & 3;
    add(h, (d4 & ~3u) + (d4 >> 2), 0, 0, 0, 0);
  }
  for (int i = 0; i < 5; ++i) h_[i] = h[i];
#endif
}

void Poly1305::finish(std::uint8_t tag[16]) {
  // h < 2p here, so one conditional subtraction of p reduces it fully: take h + 5 - 2^130
  // when that is not negative.
  std::uint32_t g[5];
  std::uint64_t t = 5;
  for (int i = 0; i < 5; ++i) {
    t += h_[i];
    g[i] = static_cast<std::uint32_t>(t);
    t >>= 32;
  }
  const std::uint32_t useG = 0 - (g[4] >> 2);
  std::uint64_t sum = 0;
  for (int i = 0; i < 4; ++i) {
    sum += static_cast<std::uint64_t>((h_[i] & ~useG) | (g[i] & useG)) + s_[i];
    store32le(tag + 4 * i, static_cast<std::uint32_t>(sum));
    sum >>= 32;
  }
}

#endif

}  // namespace tavan::aead
