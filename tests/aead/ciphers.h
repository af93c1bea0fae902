#pragma once
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/aead/aead.h"

namespace tavan::test {

using ByteVector = std::vector<std::uint8_t>;

// One of the program's AEADs with OpenSSL's counterpart.
struct CipherCase {
  std::string name;
  std::size_t keySize;
  const EVP_CIPHER* (*evp)();
  std::unique_ptr<aead::Aead> (*make)(aead::Bytes key);
};

const std::vector<CipherCase>& cipherCases();

}  // namespace tavan::test
