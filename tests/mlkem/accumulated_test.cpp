// The accumulated 10,000-case test: inputs drawn from one SHAKE-128 stream, every output
// hashed into another; the final hash is the published one for FIPS 203 final.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/mlkem/keccak.h"
#include "platform/mlkem/mlkem768.h"
#include "vectors.h"

namespace tavan::mlkem {
namespace {

TEST(MlkemAccumulated, TenThousandCasesHashToThePublishedValue) {
  keccak::Shake128 inputs, outputs;
  int mismatches = 0;
  for (int i = 0; i < 10000; ++i) {
    std::uint8_t d[32], z[32], m[32], randomCt[ciphertextSize];
    inputs.squeeze(d);
    inputs.squeeze(z);
    inputs.squeeze(m);
    inputs.squeeze(randomCt);

    std::uint8_t ek[encapsKeySize], dk[decapsKeySize], ct[ciphertextSize];
    std::uint8_t sent[sharedSecretSize], received[sharedSecretSize], rejected[sharedSecretSize];
    keygenDerand(d, z, ek, dk);
    ASSERT_TRUE(encapsDerand(ek, m, ct, sent)) << "case " << i;
    decaps(dk, ct, received);
    if (std::memcmp(sent, received, sharedSecretSize) != 0 && ++mismatches <= 3) {
      ADD_FAILURE() << "case " << i << ": decapsulated key differs";
    }
    decaps(dk, randomCt, rejected);

    outputs.absorb(ek);
    outputs.absorb(dk);
    outputs.absorb(ct);
    outputs.absorb(sent);
    outputs.absorb(rejected);
  }
  EXPECT_EQ(mismatches, 0);
  std::uint8_t digest[32];
  outputs.squeeze(digest);
  EXPECT_EQ(testing::toHex(digest, sizeof digest),
            "f959d18d3d1180121433bf0e05f11e7908cf9d03edc150b2b07cb90bef5bc1c1");
}

}  // namespace
}  // namespace tavan::mlkem
