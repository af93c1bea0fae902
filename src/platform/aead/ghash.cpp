#include "platform/aead/ghash.h"

#include <cstring>

#include "platform/aead/words.h"

namespace tavan::aead {
namespace {

// In GCM's bit order a shift towards the low end of the value multiplies by x; a bit that
// leaves the bottom comes back reduced by x^128 = x^7 + x^2 + x + 1.
constexpr void timesX(std::uint64_t& hi, std::uint64_t& lo) {
  const std::uint64_t carry = lo & 1;
  lo = (lo >> 1) | (hi << 63);
  hi = (hi >> 1) ^ (carry * 0xe100000000000000ull);
}

struct Reductions {
  std::uint16_t r[256];
};

// r[b]: what the byte b, shifted out of the bottom by a multiplication by x^8, leaves in the
// top 16 bits.
constexpr Reductions makeReductions() {
  Reductions red{};
  for (int b = 0; b < 256; ++b) {
    std::uint64_t hi = 0, lo = static_cast<std::uint64_t>(b);
    for (int i = 0; i < 8; ++i) timesX(hi, lo);
    red.r[b] = static_cast<std::uint16_t>(hi >> 48);
  }
  return red;
}

alignas(64) constexpr Reductions reductions = makeReductions();

}  // namespace

Ghash::Ghash(const std::uint8_t h[16]) {
  State v{load64be(h), load64be(h + 8)};
  products_[0] = {};
  for (int bit = 0x80; bit > 0; bit >>= 1) {
    products_[bit] = v;
    timesX(v.hi, v.lo);
  }
  for (int bit = 2; bit < 256; bit <<= 1) {
    for (int low = 1; low < bit; ++low) {
      products_[bit + low] = {products_[bit].hi ^ products_[low].hi,
                              products_[bit].lo ^ products_[low].lo};
    }
  }
}

// s = s * H, Horner's rule over the bytes from the last to the first: each step multiplies
// by x^8 (a shift by a byte and one reduction look-up) and adds one product.
inline void Ghash::multiply(State& s) const {
  const std::uint64_t xhi = s.hi, xlo = s.lo;
  std::uint64_t zhi = products_[xlo & 0xff].hi, zlo = products_[xlo & 0xff].lo;
  auto step = [&](unsigned byte) {
    const unsigned out = static_cast<unsigned>(zlo & 0xff);
    zlo = (zlo >> 8) | (zhi << 56);
    zhi = (zhi >> 8) ^ (static_cast<std::uint64_t>(reductions.r[out]) << 48);
    zhi ^= products_[byte].hi;
    zlo ^= products_[byte].lo;
  };
  for (int i = 8; i < 64; i += 8) step(static_cast<unsigned>(xlo >> i) & 0xff);
  for (int i = 0; i < 64; i += 8) step(static_cast<unsigned>(xhi >> i) & 0xff);
  s.hi = zhi;
  s.lo = zlo;
}

void Ghash::update(State& s, const std::uint8_t* data, std::size_t len) const {
  for (; len >= 16; len -= 16, data += 16) {
    s.hi ^= load64be(data);
    s.lo ^= load64be(data + 8);
    multiply(s);
  }
  if (len > 0) {
    std::uint8_t last[16] = {};
    std::memcpy(last, data, len);
    s.hi ^= load64be(last);
    s.lo ^= load64be(last + 8);
    multiply(s);
  }
}

void Ghash::lengths(State& s, std::uint64_t adBytes, std::uint64_t textBytes) const {
  s.hi ^= adBytes * 8;
  s.lo ^= textBytes * 8;
  multiply(s);
}

void Ghash::store(const State& s, std::uint8_t out[16]) {
  store64be(out, s.hi);
  store64be(out + 8, s.lo);
}

}  // namespace tavan::aead
