#pragma once
#include <cstdint>

// K-PKE of ML-KEM-768 (FIPS 203, section 5): the public-key encryption under the KEM.
namespace tavan::mlkem {

constexpr int pkeEncryptKeySize = 1184;  // t as 3 x 384 bytes, then rho
constexpr int pkeDecryptKeySize = 1152;  // s as 3 x 384 bytes
constexpr int pkeCiphertextSize = 1088;  // u as 3 x 320 bytes, then v as 128

// K-PKE.KeyGen(d).
void pkeKeygen(const std::uint8_t d[32], std::uint8_t ek[pkeEncryptKeySize],
               std::uint8_t dk[pkeDecryptKeySize]);
// K-PKE.Encrypt(ek, m, r). Coefficients of ek at or above q are taken mod q.
void pkeEncrypt(const std::uint8_t ek[pkeEncryptKeySize], const std::uint8_t m[32],
                const std::uint8_t r[32], std::uint8_t c[pkeCiphertextSize]);
// K-PKE.Decrypt(dk, c).
void pkeDecrypt(const std::uint8_t dk[pkeDecryptKeySize], const std::uint8_t c[pkeCiphertextSize],
                std::uint8_t m[32]);

}  // namespace tavan::mlkem
