#include "ciphers.h"

#include <stdexcept>

#include "platform/aead/chacha20poly1305.h"
#include "platform/aead/gcm.h"

namespace tavan::test {

const std::vector<CipherCase>& cipherCases() {
  // The GCM objects are built as the program builds them: over an AES object that is gone
  // by the time they are used.
  static const std::vector<CipherCase> cases = {
      {"AES_128_GCM", 16, EVP_aes_128_gcm,
       [](aead::Bytes key) -> std::unique_ptr<aead::Aead> {
         return std::make_unique<aead::Gcm>(aead::Aes{key});
       }},
      {"AES_256_GCM", 32, EVP_aes_256_gcm,
       [](aead::Bytes key) -> std::unique_ptr<aead::Aead> {
         return std::make_unique<aead::Gcm>(aead::Aes{key});
       }},
      {"ChaCha20_Poly1305", 32, EVP_chacha20_poly1305,
       [](aead::Bytes key) -> std::unique_ptr<aead::Aead> {
         return std::make_unique<aead::ChaCha20Poly1305>(key);
       }},
  };
  return cases;
}

ByteVector fromHex(const std::string& hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("not a hex digit");
  };
  if (hex.size() % 2) throw std::invalid_argument("odd hex length");
  ByteVector out(hex.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::uint8_t>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
  }
  return out;
}

}  // namespace tavan::test
