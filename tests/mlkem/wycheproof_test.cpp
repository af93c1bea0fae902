// The Wycheproof ML-KEM-768 files: key generation from a seed, decapsulation (with seeds and
// ciphertexts of wrong lengths, and the implicit-rejection cases), and encapsulation (with keys
// of wrong lengths and keys that fail the modulus check).
#include <gtest/gtest.h>

#include <functional>

#include "json.h"
#include "platform/mlkem/mlkem768.h"
#include "vectors.h"

namespace tavan::mlkem {
namespace {

using testing::Bytes;
using testing::fromHex;
using testing::Json;
using testing::toHex;

// Runs check on every test of every group of the file, and checks that as many ran as the file
// says it holds, so that a reading fault cannot skip cases unnoticed.
void forEachTest(const std::string& file, const std::function<void(const Json&)>& check) {
  const std::string text = testing::readFile(testing::vectorPath("mlkem/" + file));
  const auto root = testing::parseJson(text);
  ASSERT_TRUE(root.has_value()) << file << " is not JSON";
  const Json* groups = root->find("testGroups");
  const Json* declared = root->find("numberOfTests");
  ASSERT_TRUE(groups != nullptr && declared != nullptr) << file;
  int ran = 0;
  for (const Json& group : groups->items) {
    ASSERT_EQ(group.string("parameterSet"), "ML-KEM-768");
    const Json* tests = group.find("tests");
    ASSERT_NE(tests, nullptr);
    for (const Json& test : tests->items) {
      SCOPED_TRACE(file + " tcId " + std::to_string(static_cast<int>(test.find("tcId")->number)) +
                   " " + test.string("comment"));
      check(test);
      ++ran;
    }
  }
  EXPECT_EQ(ran, static_cast<int>(declared->number));
}

bool expectedValid(const Json& test) {
  const std::string result = test.string("result");
  EXPECT_TRUE(result == "valid" || result == "invalid") << result;
  return result == "valid";
}

TEST(MlkemWycheproof, KeygenFromSeedGivesTheExpandedKeys) {
  forEachTest("wycheproof_mlkem_768_keygen_seed_test.json", [](const Json& test) {
    std::uint8_t ek[encapsKeySize], dk[decapsKeySize];
    const bool made = keygenFromSeed(fromHex(test.string("seed")), ek, dk);
    ASSERT_EQ(made, expectedValid(test));
    if (!made) return;
    EXPECT_EQ(toHex(ek, sizeof ek), test.string("ek"));
    EXPECT_EQ(toHex(dk, sizeof dk), test.string("dk"));
  });
}

TEST(MlkemWycheproof, DecapsulationGivesTheExpectedKeyOrRejectsTheInput) {
  forEachTest("wycheproof_mlkem_768_test.json", [](const Json& test) {
    const bool valid = expectedValid(test);
    std::uint8_t ek[encapsKeySize], dk[decapsKeySize], key[sharedSecretSize];
    if (!keygenFromSeed(fromHex(test.string("seed")), ek, dk)) {
      EXPECT_FALSE(valid) << "a seed of the right length was refused";
      return;
    }
    if (!test.string("ek").empty()) {
      EXPECT_EQ(toHex(ek, sizeof ek), test.string("ek"));
    }
    const Bytes ct = fromHex(test.string("c"));
    const bool decapsulated = decapsChecked({dk, sizeof dk}, ct, key);
    ASSERT_EQ(decapsulated, valid);
    if (decapsulated) {
      EXPECT_EQ(toHex(key, sizeof key), test.string("K"));
    }
  });
}

TEST(MlkemWycheproof, EncapsulationGivesTheExpectedCiphertextOrRejectsTheKey) {
  forEachTest("wycheproof_mlkem_768_encaps_test.json", [](const Json& test) {
    const bool valid = expectedValid(test);
    const Bytes ek = fromHex(test.string("ek"));
    const Bytes m = fromHex(test.string("m"));
    ASSERT_EQ(m.size(), 32u);
    std::uint8_t ct[ciphertextSize], key[sharedSecretSize];
    const bool encapsulated = encapsChecked(ek, m.data(), ct, key);
    ASSERT_EQ(encapsulated, valid);
    if (!encapsulated) return;
    EXPECT_EQ(toHex(ct, sizeof ct), test.string("c"));
    EXPECT_EQ(toHex(key, sizeof key), test.string("K"));
  });
}

}  // namespace
}  // namespace tavan::mlkem
