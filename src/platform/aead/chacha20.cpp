#include "platform/aead/chacha20.h"

#include "platform/aead/words.h"

namespace tavan::aead {
namespace {

struct State {
  std::uint32_t w[16];
};

State initial(const std::uint32_t key[8], const std::uint8_t nonce[12], std::uint32_t counter) {
  State s{{0x61707865, 0x3320646e, 0x79622d32, 0x6b206574}};
  for (int i = 0; i < 8; ++i) s.w[4 + i] = key[i];
  s.w[12] = counter;
  s.w[13] = load32le(nonce);
  s.w[14] = load32le(nonce + 4);
  s.w[15] = load32le(nonce + 8);
  return s;
}

#define TAVAN_QUARTER(a, b, c, d) \
  a += b;                         \
  d = rotl32(d ^ a, 16);          \
  c += d;                         \
  b = rotl32(b ^ c, 12);          \
  a += b;                         \
  d = rotl32(d ^ a, 8);           \
  c += d;                         \
  b = rotl32(b ^ c, 7)

// The 20 rounds and the final addition of the input.
inline State block(const State& in) {
  std::uint32_t x0 = in.w[0], x1 = in.w[1], x2 = in.w[2], x3 = in.w[3], x4 = in.w[4],
                x5 = in.w[5], x6 = in.w[6], x7 = in.w[7], x8 = in.w[8], x9 = in.w[9],
                x10 = in.w[10], x11 = in.w[11], x12 = in.w[12], x13 = in.w[13],
                x14 = in.w[14], x15 = in.w[15];
  for (int i = 0; i < 10; ++i) {
    TAVAN_QUARTER(x0, x4, x8, x12);
    TAVAN_QUARTER(x1, x5, x9, x13);
    TAVAN_QUARTER(x2, x6, x10, x14);
    TAVAN_QUARTER(x3, x7, x11, x15);
    TAVAN_QUARTER(x0, x5, x10, x15);
    TAVAN_QUARTER(x1, x6, x11, x12);
    TAVAN_QUARTER(x2, x7, x8, x13);
    TAVAN_QUARTER(x3, x4, x9, x14);
  }
  return {{x0 + in.w[0], x1 + in.w[1], x2 + in.w[2], x3 + in.w[3], x4 + in.w[4], x5 + in.w[5],
           x6 + in.w[6], x7 + in.w[7], x8 + in.w[8], x9 + in.w[9], x10 + in.w[10],
           x11 + in.w[11], x12 + in.w[12], x13 + in.w[13], x14 + in.w[14], x15 + in.w[15]}};
}

#undef TAVAN_QUARTER

}  // namespace

void chacha20Key(std::uint8_t out[32], const std::uint32_t key[8], const std::uint8_t nonce[12],
                 std::uint32_t counter) {
  const State k = block(initial(key, nonce, counter));
  for (int i = 0; i < 8; ++i) store32le(out + 4 * i, k.w[i]);
}

void chacha20Xor(std::uint8_t* out, const std::uint8_t* in, std::size_t len,
                 const std::uint32_t key[8], const std::uint8_t nonce[12], std::uint32_t counter) {
  State s = initial(key, nonce, counter);
  for (; len >= 64; len -= 64, in += 64, out += 64) {
    const State k = block(s);
    ++s.w[12];
    for (int i = 0; i < 16; ++i) store32le(out + 4 * i, load32le(in + 4 * i) ^ k.w[i]);
  }
  if (len > 0) {
    const State k = block(s);
    std::uint8_t stream[64];
    for (int i = 0; i < 16; ++i) store32le(stream + 4 * i, k.w[i]);
    for (std::size_t i = 0; i < len; ++i) out[i] = in[i] ^ stream[i];
  }
}

}  // namespace tavan::aead
