// Sealing into a buffer with enough spare capacity allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ciphers.h"

namespace {
std::atomic<long> allocations{0};
}

// Every allocation of this test binary passes through here and is counted. GCC takes the
// free() of memory from this operator new for a mismatch; here it is the pair's own malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tavan::test {
namespace {

TEST(SealAllocation, CounterSeesAllocations) {
  const long before = allocations.load();
  auto* p = new std::uint8_t[100];
  const long after = allocations.load();
  delete[] p;
  EXPECT_EQ(after - before, 1);
}

TEST(SealAllocation, SealingWithSpareCapacityAllocatesNothing) {
  const ByteVector key(32, 7), nonce(12, 0), plain(16384, 9);
  for (const CipherCase& c : cipherCases()) {
    SCOPED_TRACE(c.name);
    const auto cipher = c.make({key.data(), c.keySize});
    Buffer out(plain.size() + cipher->overhead());
    const long before = allocations.load();
    for (int i = 0; i < 3; ++i) {
      out.clear();
      cipher->seal(out, nonce, plain, {});
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_EQ(out.size(), plain.size() + 16);
  }
}

}  // namespace
}  // namespace tavan::test
