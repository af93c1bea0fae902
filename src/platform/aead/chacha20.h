#pragma once
#include <cstddef>
#include <cstdint>

namespace tavan::aead {

// ChaCha20 (RFC 8439) in scalar 32-bit code: 64-byte blocks of additions, rotations and
// exclusive-ors.

// The first 32 bytes of block `counter`, which is all that the one-time Poly1305 key needs.
void chacha20Key(std::uint8_t out[32], const std::uint32_t key[8], const std::uint8_t nonce[12],
                 std::uint32_t counter);

// XORs len bytes of in with the key stream from block `counter` on into out, which may be in
// itself.
void chacha20Xor(std::uint8_t* out, const std::uint8_t* in, std::size_t len,
                 const std::uint32_t key[8], const std::uint8_t nonce[12], std::uint32_t counter);

}  // namespace tavan::aead
