#include "seal.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/aead/chacha20poly1305.h"
#include "platform/aead/gcm.h"

// Counts every allocation of this test binary. GCC takes the free() of memory from this
// operator new for a mismatch; here it is the pair's own malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> allocations{0};
void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tavan {
namespace {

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
    const long before1 = allocations;
    seal(*cipher, 200'000);  // one batch
    const long oneBatch = allocations - before1;
    const long before2 = allocations;
    const Measurement m = seal(*cipher, 50'000'000);
    const long manyBatches = allocations - before2;
    EXPECT_GT(m.bytes, batchBytes);
    EXPECT_EQ(oneBatch, manyBatches);
    EXPECT_LE(manyBatches, 3) << "nonce, plaintext and output buffer";
  }
}

}  // namespace
}  // namespace tavan
