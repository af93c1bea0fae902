#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/aead/aead.h"
#include "platform/tls/crypto.h"

namespace tavan::tls {

enum class Cipher { chacha20Poly1305, aesGcm };

// A cipher suite: its AEAD and the hash of its key schedule.
struct Suite {
  std::uint16_t id;
  HashKind hash;
  Cipher cipher;
  std::size_t keySize;
};

inline constexpr Suite chacha20Poly1305Sha256{0x1303, HashKind::sha256, Cipher::chacha20Poly1305,
                                              32};
inline constexpr Suite aes128GcmSha256{0x1301, HashKind::sha256, Cipher::aesGcm, 16};
inline constexpr Suite aes256GcmSha384{0x1302, HashKind::sha384, Cipher::aesGcm, 32};

// The suites this engine speaks, in the order both halves prefer them: ChaCha20 first, since
// the target has no AES instructions.
inline constexpr std::array suites{chacha20Poly1305Sha256, aes128GcmSha256, aes256GcmSha384};

// Their numbers in the same order: what a client offers by default.
inline constexpr auto suiteIds = [] {
  std::array<std::uint16_t, suites.size()> ids{};
  for (std::size_t i = 0; i < suites.size(); ++i) ids[i] = suites[i].id;
  return ids;
}();

// The suite of a wire number; nullptr for one this engine does not speak.
const Suite* findSuite(std::uint16_t id);
std::unique_ptr<aead::Aead> makeAead(const Suite& suite, Bytes key);

}  // namespace tavan::tls
