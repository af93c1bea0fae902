#include "platform/aead/chacha20.h"

#include "platform/aead/unroll.h"
#include "platform/aead/words.h"

namespace tavan::aead {
namespace {

// The 16 words of a block. Every index into them is a constant once inlined (loops over them
// are unrolled at compile time), so the compiler keeps them in registers, not in an array.
struct Words {
  std::uint32_t w[16];
};

Words initial(const std::uint32_t key[8], const std::uint8_t nonce[12], std::uint32_t counter) {
  return {{0x61707865, 0x3320646e, 0x79622d32, 0x6b206574, key[0], key[1], key[2], key[3],
           key[4], key[5], key[6], key[7], counter, load32le(nonce), load32le(nonce + 4),
           load32le(nonce + 8)}};
}

#if defined(__arm__)

// 32-bit ARM rotates the second operand of an addition or exclusive-or for free, so rotations
// are never done on their own: the rows b and d are kept unrotated and carry a rotation that
// each use applies. Row b then lags by pb and row d by pd bits; a and c never lag. One
// quarter-round adds 19 to pb and 24 to pd; the amounts are constants of each round, so the
// 20 rounds are unrolled.
template <int pb, int pd>
[[gnu::always_inline]] inline void quarter(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c,
                                           std::uint32_t& d) {
  constexpr int b1 = (pb + 12) % 32, d1 = (pd + 16) % 32, d2 = (pd + 24) % 32;
  a += rotl32(b, pb);
  d ^= rotl32(a, (32 - pd) % 32);
  c += rotl32(d, d1);
  b ^= rotl32(c, (32 - pb) % 32);
  a += rotl32(b, b1);
  d ^= rotl32(a, (32 - d1) % 32);
  c += rotl32(d, d2);
  b ^= rotl32(c, (32 - b1) % 32);
}

// Fourteen words fit the registers, sixteen do not: two words of row c wait in memory while
// the quarter-rounds that do not need them run, and the empty asm pins down where they move.
[[gnu::always_inline]] inline void park(Words& parked, int out, std::uint32_t& a,
                                        std::uint32_t& b, int in, std::uint32_t& c,
                                        std::uint32_t& d) {
  parked.w[out] = a;
  parked.w[out + 1] = b;
  __asm__ volatile("" : "+m"(parked));
  c = parked.w[in];
  d = parked.w[in + 1];
}

// The quarter-rounds of the first round that do not touch the counter (columns 1 to 3); they
// are the same for every block of a key and nonce.
[[gnu::always_inline]] inline void sharedQuarters(Words& x) {
  std::uint32_t* w = x.w;
  quarter<0, 0>(w[1], w[5], w[9], w[13]);
  quarter<0, 0>(w[2], w[6], w[10], w[14]);
  quarter<0, 0>(w[3], w[7], w[11], w[15]);
}

// Row c's x8 and x9 are in registers on entry and exit, x10 and x11 parked. With `shared`,
// the first round's columns 1 to 3 are already done.
template <int round, bool shared>
[[gnu::always_inline]] inline void doubleRound(Words& x, Words& parked) {
  constexpr int pb = 6 * round % 32, pd = 16 * round % 32;
  constexpr int pb2 = (pb + 19) % 32, pd2 = (pd + 24) % 32;
  constexpr bool all = !(shared && round == 0);
  std::uint32_t* w = x.w;
  quarter<pb, pd>(w[0], w[4], w[8], w[12]);
  if constexpr (all) quarter<pb, pd>(w[1], w[5], w[9], w[13]);
  park(parked, 8, w[8], w[9], 10, w[10], w[11]);
  if constexpr (all) {
    quarter<pb, pd>(w[2], w[6], w[10], w[14]);
    quarter<pb, pd>(w[3], w[7], w[11], w[15]);
  }
  quarter<pb2, pd2>(w[0], w[5], w[10], w[15]);
  quarter<pb2, pd2>(w[1], w[6], w[11], w[12]);
  park(parked, 10, w[10], w[11], 8, w[8], w[9]);
  quarter<pb2, pd2>(w[2], w[7], w[8], w[13]);
  quarter<pb2, pd2>(w[3], w[4], w[9], w[14]);
}

template <bool shared>
[[gnu::always_inline]] inline void rounds(Words& x) {
  Words parked;
  parked.w[10] = x.w[10];
  parked.w[11] = x.w[11];
  unrolled<10>([&](auto round) __attribute__((always_inline)) {
    doubleRound<round, shared>(x, parked);
  });
  x.w[10] = parked.w[10];
  x.w[11] = parked.w[11];
  // After ten double rounds row b lags by 6 * 10 % 32 = 28 bits and row d by 160 % 32 = 0.
  unrolled<4>([&](auto i) __attribute__((always_inline)) { x.w[4 + i] = rotl32(x.w[4 + i], 28); });
}

#else

[[gnu::always_inline]] inline void quarter(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c,
                                           std::uint32_t& d) {
  a += b;
  d = rotl32(d ^ a, 16);
  c += d;
  b = rotl32(b ^ c, 12);
  a += b;
  d = rotl32(d ^ a, 8);
  c += d;
  b = rotl32(b ^ c, 7);
}

[[gnu::always_inline]] inline void sharedQuarters(Words& x) {
  std::uint32_t* w = x.w;
  quarter(w[1], w[5], w[9], w[13]);
  quarter(w[2], w[6], w[10], w[14]);
  quarter(w[3], w[7], w[11], w[15]);
}

template <bool shared>
[[gnu::always_inline]] inline void rounds(Words& x) {
  std::uint32_t* w = x.w;
  if constexpr (shared) {
    quarter(w[0], w[4], w[8], w[12]);
    quarter(w[0], w[5], w[10], w[15]);
    quarter(w[1], w[6], w[11], w[12]);
    quarter(w[2], w[7], w[8], w[13]);
    quarter(w[3], w[4], w[9], w[14]);
  }
  for (int i = shared ? 1 : 0; i < 10; ++i) {
    quarter(w[0], w[4], w[8], w[12]);
    quarter(w[1], w[5], w[9], w[13]);
    quarter(w[2], w[6], w[10], w[14]);
    quarter(w[3], w[7], w[11], w[15]);
    quarter(w[0], w[5], w[10], w[15]);
    quarter(w[1], w[6], w[11], w[12]);
    quarter(w[2], w[7], w[8], w[13]);
    quarter(w[3], w[4], w[9], w[14]);
  }
}

#endif

// The 20 rounds on a copy of s, or on `start` when that has the shared quarter-rounds of s
// done; then out(i) = in(i) ^ (x(i) + s(i)) for the first `words` words, or without an
// input, out(i) = x(i) + s(i).
template <int words, bool withInput, bool shared>
[[gnu::always_inline]] inline void block(const Words& s, const Words& start,
                                         const std::uint8_t* in, std::uint8_t* out) {
  Words x = start;
  rounds<shared>(x);
  unrolled<words>([&](auto i) __attribute__((always_inline)) {
    const std::uint32_t k = x.w[i] + s.w[i];
    store32le(out + 4 * i, withInput ? load32le(in + 4 * i) ^ k : k);
  });
}

}  // namespace

void chacha20Key(std::uint8_t out[32], const std::uint32_t key[8], const std::uint8_t nonce[12],
                 std::uint32_t counter) {
  const Words s = initial(key, nonce, counter);
  block<8, false, false>(s, s, nullptr, out);
}

void chacha20Xor(std::uint8_t* out, const std::uint8_t* in, std::size_t len,
                 const std::uint32_t key[8], const std::uint8_t nonce[12], std::uint32_t counter) {
  Words s = initial(key, nonce, counter);
  // Only column 0 holds the counter, so the first round's other columns are done once here.
  Words start = s;
  sharedQuarters(start);
  for (; len >= 64; len -= 64, in += 64, out += 64) {
    block<16, true, true>(s, start, in, out);
    start.w[12] = ++s.w[12];
  }
  if (len > 0) {
    std::uint8_t stream[64];
    block<16, false, true>(s, start, nullptr, stream);
    for (std::size_t i = 0; i < len; ++i) out[i] = in[i] ^ stream[i];
  }
}

}  // namespace tavan::aead
