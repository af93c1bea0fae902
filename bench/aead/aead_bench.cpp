// The program's own sealing loop over its three AEADs, keys drawn as the program draws them.
#include <array>
#include <cstdint>

#include "platform/aead/chacha20poly1305.h"
#include "platform/aead/gcm.h"
#include "platform/random.h"
#include "runner.h"

using namespace tavan;

int main(int argc, char** argv) {
  const bench::Runner runner(argc, argv);
  std::array<std::uint8_t, 16> key128{};
  std::array<std::uint8_t, 32> key256{};
  randomFill(key128);
  randomFill(key256);
  const aead::Gcm aes128(aead::Aes{key128});
  const aead::Gcm aes256(aead::Aes{key256});
  const aead::ChaCha20Poly1305 chacha(key256);
  runner.run("AES-128-GCM", aes128);
  runner.run("AES-256-GCM", aes256);
  runner.run("ChaCha20-Poly1305", chacha);
  return 0;
}
