#include "seal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/aead/chacha20poly1305.h"
#include "platform/aead/gcm.h"
#include "support/allocation_counter.h"

namespace tavan {
namespace {

using test::allocationCount;

constexpr std::int64_t batchBytes = static_cast<std::int64_t>(recordSize) * sealBatch;

struct Ciphers {
  std::array<std::uint8_t, 16> key128{1};
  std::array<std::uint8_t, 32> key256{2};
  aead::Gcm aes128{aead::Aes{key128}};
  aead::Gcm aes256{aead::Aes{key256}};
  aead::ChaCha20Poly1305 chacha{key256};
  const aead::Aead* all[3] = {&aes128, &aes256, &chacha};
};

TEST(Seal, WholeBatchesAndAtLeastTheDuration) {
  Ciphers c;
  const Nanos duration = 30'000'000;
  for (const aead::Aead* cipher : c.all) {
    const Measurement m = seal(*cipher, duration);
    EXPECT_GT(m.bytes, 0);
    EXPECT_EQ(m.bytes % batchBytes, 0) << m.bytes;
    EXPECT_GE(m.elapsed, duration);
  }
}

// As on a device where one batch outlasts the test: the first check, right after the start
// reading, lets one batch run, and the next one stops the loop.
TEST(Seal, ADurationShorterThanOneBatchSealsExactlyOne) {
  Ciphers c;
  const Nanos duration = 200'000;  // one batch of AES-128-GCM takes milliseconds
  const Measurement m = seal(c.aes128, duration);
  EXPECT_EQ(m.bytes, batchBytes);
  EXPECT_GE(m.elapsed, duration);
}

TEST(Seal, AllocatesOnlyItsBuffersWhateverTheNumberOfRecords) {
  Ciphers c;
  for (const aead::Aead* cipher : c.all) {
    const long before1 = allocationCount();
    const Measurement one = seal(*cipher, 200'000);  // one batch
    const long oneBatch = allocationCount() - before1;
    // Time for several batches even where one is slow: under the sanitizers, or on a busy
    // machine, a batch can outlast a fixed 50 ms.
    const Nanos several = std::max<Nanos>(50'000'000, 5 * one.elapsed);
    const long before2 = allocationCount();
    const Measurement m = seal(*cipher, several);
    const long manyBatches = allocationCount() - before2;
    EXPECT_GT(m.bytes, batchBytes);
    EXPECT_EQ(oneBatch, manyBatches);
    EXPECT_LE(manyBatches, 3) << "nonce, plaintext and output buffer";
  }
}

}  // namespace
}  // namespace tavan
