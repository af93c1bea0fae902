#include "seal.h"

#include <vector>

#include "platform/random.h"

namespace tavan {

Measurement seal(const aead::Aead& cipher, Nanos duration) {
  const std::vector<std::uint8_t> nonce(cipher.nonceSize(), 0);
  std::vector<std::uint8_t> plaintext(recordSize);
  randomFill(plaintext);
  Buffer out(recordSize + cipher.overhead());

  std::int64_t bytes = 0;
  const TimedLoop loop(duration);
  while (loop.another()) {
    for (int i = 0; i < sealBatch; ++i) {
      out.clear();
      cipher.seal(out, nonce, plaintext, {});
      bytes += static_cast<std::int64_t>(recordSize);
    }
  }
  return {bytes, loop.elapsed()};
}

}  // namespace tavan
