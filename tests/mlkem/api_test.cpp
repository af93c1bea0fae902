// The interface that draws its own randomness (fresh keys and messages) and the check of a
// decapsulation key that comes from outside.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/mlkem/mlkem768.h"

namespace tavan::mlkem {
namespace {

TEST(MlkemApi, RandomKeysRoundTripAndDiffer) {
  std::uint8_t ek1[encapsKeySize], dk1[decapsKeySize], ek2[encapsKeySize], dk2[decapsKeySize];
  keygen(ek1, dk1);
  keygen(ek2, dk2);
  EXPECT_NE(std::memcmp(ek1, ek2, encapsKeySize), 0);
  EXPECT_TRUE(encapsKeyValid(ek1));
  EXPECT_TRUE(decapsKeyValid(dk1));

  std::uint8_t ct1[ciphertextSize], ct2[ciphertextSize], sent1[32], sent2[32], received[32];
  ASSERT_TRUE(encaps(ek1, ct1, sent1));
  ASSERT_TRUE(encaps(ek1, ct2, sent2));
  EXPECT_NE(std::memcmp(sent1, sent2, 32), 0) << "the message is not fresh";
  decaps(dk1, ct1, received);
  EXPECT_EQ(std::memcmp(sent1, received, 32), 0);
  decaps(dk2, ct1, received);  // the other key rejects it implicitly
  EXPECT_NE(std::memcmp(sent1, received, 32), 0);
}

// The hash check covers the encapsulation key inside dk and the hash itself; dk_pke and z are
// not covered by it (FIPS 203, 7.3).
TEST(MlkemApi, DecapsKeyCheckFindsAChangedKeyOrHash) {
  std::uint8_t ek[encapsKeySize], dk[decapsKeySize];
  keygen(ek, dk);
  struct Case {
    const char* part;
    std::size_t offset;
    bool stillValid;
  };
  const Case cases[] = {{"dk_pke", 0, true},         {"ek, first byte", 1152, false},
                        {"ek, rho", 2335, false},    {"hash", 2336, false},
                        {"hash, last", 2367, false}, {"z", 2368, true}};
  for (const Case& c : cases) {
    std::uint8_t changed[decapsKeySize];
    std::memcpy(changed, dk, sizeof dk);
    changed[c.offset] ^= 0x01;
    EXPECT_EQ(decapsKeyValid(changed), c.stillValid) << c.part;
    std::uint8_t ct[ciphertextSize] = {}, key[32];
    EXPECT_EQ(decapsChecked(changed, {ct, sizeof ct}, key), c.stillValid) << c.part;
  }
}

}  // namespace
}  // namespace tavan::mlkem
