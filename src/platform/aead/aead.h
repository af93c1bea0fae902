#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/buffer.h"

namespace tavan::aead {

using Bytes = std::span<const std::uint8_t>;

// An authenticated cipher with associated data.
class Aead {
 public:
  virtual ~Aead() = default;
  virtual std::size_t nonceSize() const = 0;
  // How much longer the sealed output is than the plaintext: the tag.
  virtual std::size_t overhead() const = 0;

  // Writes the ciphertext (plaintext.size() bytes) and then the tag to out. out may be
  // plaintext.data() itself (in place) but must not overlap it otherwise. nonce has nonceSize().
  virtual void sealTo(std::uint8_t* out, Bytes nonce, Bytes plaintext, Bytes ad) const = 0;

  // Checks the tag at the end of sealed and writes the plaintext (sealed.size() - overhead()
  // bytes) to out, which may be sealed.data() itself. On a mismatch, or when sealed is shorter
  // than the tag, returns false and writes nothing that was not authenticated.
  virtual bool openTo(std::uint8_t* out, Bytes nonce, Bytes sealed, Bytes ad) const = 0;

  // Appends ciphertext and tag to dst; writes in place, allocating nothing, when the spare
  // capacity holds plaintext.size() + overhead(). dst must not overlap plaintext.
  void seal(Buffer& dst, Bytes nonce, Bytes plaintext, Bytes ad) const {
    sealTo(dst.extend(plaintext.size() + overhead()), nonce, plaintext, ad);
  }
};

}  // namespace tavan::aead
