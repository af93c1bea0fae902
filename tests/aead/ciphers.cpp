#include "ciphers.h"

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

}  // namespace tavan::test
