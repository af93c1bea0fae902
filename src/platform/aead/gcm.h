#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/aead/aead.h"
#include "platform/aead/aes.h"
#include "platform/aead/ghash.h"

namespace tavan::aead {

// AES in Galois/Counter Mode (NIST SP 800-38D) with a 12-byte nonce and a 16-byte tag.
class Gcm final : public Aead {
 public:
  // Keeps its own copy of the expanded key and builds the GHASH tables for it.
  explicit Gcm(const Aes& aes);

  std::size_t nonceSize() const override { return 12; }
  std::size_t overhead() const override { return 16; }
  void sealTo(std::uint8_t* out, Bytes nonce, Bytes plaintext, Bytes ad) const override;
  bool openTo(std::uint8_t* out, Bytes nonce, Bytes sealed, Bytes ad) const override;

 private:
  void tag(std::uint8_t out[16], const std::uint8_t* nonce, const Ghash::State& s) const;

  Aes aes_;
  Ghash ghash_;
};

}  // namespace tavan::aead
