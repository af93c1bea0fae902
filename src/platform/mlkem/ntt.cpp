#include "platform/mlkem/poly.h"

namespace tavan::mlkem {
namespace {

constexpr std::int32_t zeta = 17;  // the primitive 256th root of unity of FIPS 203

constexpr unsigned bitReverse7(unsigned i) {
  unsigned r = 0;
  for (int b = 0; b < 7; ++b) r |= ((i >> b) & 1) << (6 - b);
  return r;
}

// zeta^BitRev7(i) in Montgomery form, the factors of the butterfly layers.
struct Zetas {
  std::int16_t v[128];
  constexpr Zetas() : v{} {
    for (unsigned i = 0; i < 128; ++i) v[i] = toMontgomery(power(zeta, bitReverse7(i)));
  }
};
constexpr Zetas zetas;

// zeta^(2 BitRev7(i) + 1) in Montgomery form, the root of the i-th pair of coefficients.
struct Gammas {
  std::int16_t v[128];
  constexpr Gammas() : v{} {
    for (unsigned i = 0; i < 128; ++i) v[i] = toMontgomery(power(zeta, 2 * bitReverse7(i) + 1));
  }
};
constexpr Gammas gammas;

// 128^-1 * R^2 mod q: undoes the seven layers' factor 2 each and the R^-1 of reduceProduct.
constexpr std::int16_t inverseScale = toMontgomery(power(128, q - 2) * montgomery % q);

}  // namespace

// Cooley-Tukey layers. Each adds at most q to a coefficient's magnitude, so seven layers on
// inputs below q stay below 8q, inside 16 bits; one reduction at the end.
void ntt(Poly& p) {
  std::int16_t* r = p.c;
  int k = 1;
  for (int len = 128; len >= 2; len >>= 1) {
    for (int start = 0; start < degree; start += 2 * len) {
      const std::int16_t z = zetas.v[k++];
      for (int j = start; j < start + len; ++j) {
        const std::int16_t t = fqmul(z, r[j + len]);
        r[j + len] = static_cast<std::int16_t>(r[j] - t);
        r[j] = static_cast<std::int16_t>(r[j] + t);
      }
    }
  }
  for (int j = 0; j < degree; ++j) r[j] = barrettReduce(r[j]);
}

// Gentleman-Sande layers. A difference is multiplied back below q at once; a sum doubles the
// bound, so the sums are reduced after the third and sixth layers to stay below 8q.
void invNtt(Poly& p) {
  std::int16_t* r = p.c;
  int k = 127;
  int layer = 1;
  for (int len = 2; len <= 128; len <<= 1, ++layer) {
    const bool reduce = layer == 3 || layer == 6;
    for (int start = 0; start < degree; start += 2 * len) {
      const std::int16_t z = zetas.v[k--];
      for (int j = start; j < start + len; ++j) {
        const std::int16_t t = r[j];
        const std::int16_t sum = static_cast<std::int16_t>(t + r[j + len]);
        r[j] = reduce ? barrettReduce(sum) : sum;
        r[j + len] = fqmul(z, static_cast<std::int16_t>(r[j + len] - t));
      }
    }
  }
  for (int j = 0; j < degree; ++j) r[j] = fqmul(r[j], inverseScale);
}

void makeCache(const Poly& b, MulCache& cache) {
  for (int i = 0; i < degree / 2; ++i) cache.c[i] = fqmul(b.c[2 * i + 1], gammas.v[i]);
}

void clear(Accumulator& acc) {
  for (int i = 0; i < degree; ++i) acc.c[i] = 0;
}

// (a0 + a1 X)(b0 + b1 X) mod (X^2 - gamma) = (a0 b0 + a1 b1 gamma) + (a0 b1 + a1 b0) X, with
// b1 gamma from the cache. Each product is below q^2, so three pairs of them sum below
// 6 q^2 < q 2^15, the bound of montgomeryReduce.
void mulAdd(Accumulator& acc, const Poly& a, const Poly& b, const MulCache& bCache) {
  for (int i = 0; i < degree / 2; ++i) {
    const std::int32_t a0 = a.c[2 * i], a1 = a.c[2 * i + 1];
    const std::int32_t b0 = b.c[2 * i], b1 = b.c[2 * i + 1];
    acc.c[2 * i] += a0 * b0 + a1 * bCache.c[i];
    acc.c[2 * i + 1] += a0 * b1 + a1 * b0;
  }
}

void reduceProduct(const Accumulator& acc, Poly& out) {
  for (int i = 0; i < degree; ++i) out.c[i] = montgomeryReduce(acc.c[i]);
}

void add(Poly& r, const Poly& a) {
  for (int i = 0; i < degree; ++i) r.c[i] = static_cast<std::int16_t>(r.c[i] + a.c[i]);
}

void subtract(Poly& r, const Poly& a) {
  for (int i = 0; i < degree; ++i) r.c[i] = static_cast<std::int16_t>(a.c[i] - r.c[i]);
}

void makeCanonical(Poly& p) {
  for (int i = 0; i < degree; ++i) p.c[i] = canonical(p.c[i]);
}

}  // namespace tavan::mlkem
