#include "platform/tls/suites.h"

#include "platform/aead/chacha20poly1305.h"
#include "platform/aead/gcm.h"

namespace tavan::tls {

const Suite* findSuite(std::uint16_t id) {
  for (const Suite& s : suites)
    if (s.id == id) return &s;
  return nullptr;
}

std::unique_ptr<aead::Aead> makeAead(const Suite& suite, Bytes key) {
  if (suite.cipher == Cipher::chacha20Poly1305)
    return std::make_unique<aead::ChaCha20Poly1305>(key);
  return std::make_unique<aead::Gcm>(aead::Aes(key));
}

}  // namespace tavan::tls
