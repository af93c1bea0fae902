#include "platform/mlkem/mlkem768.h"

#include <cstring>

#include "platform/mlkem/encoding.h"
#include "platform/mlkem/keccak.h"
#include "platform/mlkem/kpke.h"
#include "platform/random.h"

namespace tavan::mlkem {
namespace {

static_assert(encapsKeySize == pkeEncryptKeySize && ciphertextSize == pkeCiphertextSize);
static_assert(decapsKeySize == pkeDecryptKeySize + pkeEncryptKeySize + 32 + 32);

// dk = dk_pke || ek || H(ek) || z
constexpr std::size_t ekOffset = pkeDecryptKeySize;
constexpr std::size_t hashOffset = ekOffset + encapsKeySize;
constexpr std::size_t zOffset = hashOffset + 32;

// Keeps the compiler from reasoning about a value, so that a mask made from it stays a mask
// and does not turn back into a branch.
std::uint32_t opaque(std::uint32_t v) {
#if defined(__GNUC__)
  __asm__("" : "+r"(v));
#endif
  return v;
}

// (K, r) = G(m || h)
void deriveKeyAndCoins(const std::uint8_t m[32], const std::uint8_t h[32], std::uint8_t kr[64]) {
  std::uint8_t in[64];
  std::memcpy(in, m, 32);
  std::memcpy(in + 32, h, 32);
  keccak::sha3_512(in, kr);
}

}  // namespace

void keygenDerand(const std::uint8_t d[32], const std::uint8_t z[32],
                  std::uint8_t ek[encapsKeySize], std::uint8_t dk[decapsKeySize]) {
  pkeKeygen(d, ek, dk);
  std::memcpy(dk + ekOffset, ek, encapsKeySize);
  keccak::sha3_256({ek, encapsKeySize}, dk + hashOffset);
  std::memcpy(dk + zOffset, z, 32);
}

void keygen(std::uint8_t ek[encapsKeySize], std::uint8_t dk[decapsKeySize]) {
  std::uint8_t seed[seedSize];
  randomFill(seed);
  keygenDerand(seed, seed + 32, ek, dk);
}

bool encapsKeyValid(const std::uint8_t ek[encapsKeySize]) {
  bool valid = true;
  for (int j = 0; j < rank; ++j) valid &= below12BitModulus(ek + polyBytes * j);
  return valid;
}

bool decapsKeyValid(const std::uint8_t dk[decapsKeySize]) {
  std::uint8_t h[32];
  keccak::sha3_256({dk + ekOffset, encapsKeySize}, h);
  return std::memcmp(h, dk + hashOffset, 32) == 0;  // both public
}

bool encapsDerand(const std::uint8_t ek[encapsKeySize], const std::uint8_t m[32],
                  std::uint8_t ct[ciphertextSize], std::uint8_t ss[sharedSecretSize]) {
  if (!encapsKeyValid(ek)) return false;
  std::uint8_t h[32], kr[64];
  keccak::sha3_256({ek, encapsKeySize}, h);
  deriveKeyAndCoins(m, h, kr);
  pkeEncrypt(ek, m, kr + 32, ct);
  std::memcpy(ss, kr, sharedSecretSize);
  return true;
}

bool encaps(const std::uint8_t ek[encapsKeySize], std::uint8_t ct[ciphertextSize],
            std::uint8_t ss[sharedSecretSize]) {
  std::uint8_t m[32];
  randomFill(m);
  return encapsDerand(ek, m, ct, ss);
}

void decaps(const std::uint8_t dk[decapsKeySize], const std::uint8_t ct[ciphertextSize],
            std::uint8_t ss[sharedSecretSize]) {
  std::uint8_t m[32], kr[64];
  pkeDecrypt(dk, ct, m);
  deriveKeyAndCoins(m, dk + hashOffset, kr);

  // The key of implicit rejection, J(z || c), made whether it is needed or not.
  std::uint8_t rejected[sharedSecretSize];
  keccak::Shake256 j;
  j.absorb({dk + zOffset, 32});
  j.absorb({ct, ciphertextSize});
  j.squeeze(rejected);

  std::uint8_t again[ciphertextSize];
  pkeEncrypt(dk + ekOffset, m, kr + 32, again);
  std::uint32_t diff = 0;  // every byte compared, whatever the first difference
  for (std::size_t i = 0; i < ciphertextSize; ++i) diff |= ct[i] ^ again[i];
  // 0xff when the ciphertexts are equal, 0 when they differ
  const auto keep = static_cast<std::uint8_t>((opaque(diff) - 1) >> 8);
  for (std::size_t i = 0; i < sharedSecretSize; ++i) {
    ss[i] = static_cast<std::uint8_t>((kr[i] & keep) | (rejected[i] & ~keep));
  }
}

bool keygenFromSeed(std::span<const std::uint8_t> seed, std::uint8_t ek[encapsKeySize],
                    std::uint8_t dk[decapsKeySize]) {
  if (seed.size() != seedSize) return false;
  keygenDerand(seed.data(), seed.data() + 32, ek, dk);
  return true;
}

bool encapsChecked(std::span<const std::uint8_t> ek, const std::uint8_t m[32],
                   std::uint8_t ct[ciphertextSize], std::uint8_t ss[sharedSecretSize]) {
  return ek.size() == encapsKeySize && encapsDerand(ek.data(), m, ct, ss);
}

bool decapsChecked(std::span<const std::uint8_t> dk, std::span<const std::uint8_t> ct,
                   std::uint8_t ss[sharedSecretSize]) {
  if (dk.size() != decapsKeySize || ct.size() != ciphertextSize) return false;
  if (!decapsKeyValid(dk.data())) return false;
  decaps(dk.data(), ct.data(), ss);
  return true;
}

}  // namespace tavan::mlkem
