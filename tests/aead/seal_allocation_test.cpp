// Sealing into a buffer with enough spare capacity allocates nothing.
#include <gtest/gtest.h>

#include "ciphers.h"
#include "support/allocation_counter.h"

namespace tavan::test {
namespace {

TEST(SealAllocation, CounterSeesAllocations) {
  const long before = allocationCount();
  // Kept in a volatile, since the compiler may drop a new and delete pair whose memory goes
  // unused now that the counting operator new is out of its sight.
  std::uint8_t* volatile p = new std::uint8_t[100];
  const long after = allocationCount();
  delete[] p;
  EXPECT_EQ(after - before, 1);
}

TEST(SealAllocation, SealingWithSpareCapacityAllocatesNothing) {
  const ByteVector key(32, 7), nonce(12, 0), plain(16384, 9);
  for (const CipherCase& c : cipherCases()) {
    SCOPED_TRACE(c.name);
    const auto cipher = c.make({key.data(), c.keySize});
    Buffer out(plain.size() + cipher->overhead());
    const long before = allocationCount();
    for (int i = 0; i < 3; ++i) {
      out.clear();
      cipher->seal(out, nonce, plain, {});
    }
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_EQ(out.size(), plain.size() + 16);
  }
}

}  // namespace
}  // namespace tavan::test
