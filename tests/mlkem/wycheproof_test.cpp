// The Wycheproof ML-KEM-768 files: key generation from a seed, decapsulation (with seeds and
// ciphertexts of wrong lengths, and the implicit-rejection cases), and encapsulation (with keys
// of wrong lengths and keys that fail the modulus check).
#include <gtest/gtest.h>

#include <functional>

#include "platform/mlkem/mlkem768.h"
#include "support/json.h"
#include "vectors.h"

namespace tavan::mlkem {
namespace {

using test::Json;
using testing::Bytes;
using testing::fromHex;
using testing::toHex;

// Runs check on every test of every group of the file, and checks that as many ran as the file
// says it holds, so that a reading fault cannot skip cases unnoticed.
void forEachTest(const std::string& file, const std::function<void(const Json&)>& check) {
  const std::string text = testing::readFile(testing::vectorPath("mlkem/" + file));
  std::string error;
  const Json root = test::parseJson(text, error);
  ASSERT_EQ(error, "") << file << " is not JSON";
  const Json& groups = root["testGroups"];
  const Json& declared = root["numberOfTests"];
  ASSERT_TRUE(groups.kind == Json::Kind::array && declared.kind == Json::Kind::number) << file;
  int ran = 0;
  for (const Json& group : groups.items) {
    ASSERT_EQ(group["parameterSet"].text, "ML-KEM-768");
    const Json& tests = group["tests"];
    ASSERT_EQ(tests.kind, Json::Kind::array);
    for (const Json& test : tests.items) {
      SCOPED_TRACE(file + " tcId " + test["tcId"].text + " " + test["comment"].text);
      check(test);
      ++ran;
    }
  }
  EXPECT_EQ(ran, declared.asInt());
}

bool expectedValid(const Json& test) {
  const std::string result = test["result"].text;
  EXPECT_TRUE(result == "valid" || result == "invalid") << result;
  return result == "valid";
}

TEST(MlkemWycheproof, KeygenFromSeedGivesTheExpandedKeys) {
  forEachTest("wycheproof_mlkem_768_keygen_seed_test.json", [](const Json& test) {
    std::uint8_t ek[encapsKeySize], dk[decapsKeySize];
    const bool made = keygenFromSeed(fromHex(test["seed"].text), ek, dk);
    ASSERT_EQ(made, expectedValid(test));
    if (!made) return;
    EXPECT_EQ(toHex(ek, sizeof ek), test["ek"].text);
    EXPECT_EQ(toHex(dk, sizeof dk), test["dk"].text);
  });
}

TEST(MlkemWycheproof, DecapsulationGivesTheExpectedKeyOrRejectsTheInput) {
  forEachTest("wycheproof_mlkem_768_test.json", [](const Json& test) {
    const bool valid = expectedValid(test);
    std::uint8_t ek[encapsKeySize], dk[decapsKeySize], key[sharedSecretSize];
    if (!keygenFromSeed(fromHex(test["seed"].text), ek, dk)) {
      EXPECT_FALSE(valid) << "a seed of the right length was refused";
      return;
    }
    if (!test["ek"].text.empty()) {
      EXPECT_EQ(toHex(ek, sizeof ek), test["ek"].text);
    }
    const Bytes ct = fromHex(test["c"].text);
    const bool decapsulated = decapsChecked({dk, sizeof dk}, ct, key);
    ASSERT_EQ(decapsulated, valid);
    if (decapsulated) {
      EXPECT_EQ(toHex(key, sizeof key), test["K"].text);
    }
  });
}

TEST(MlkemWycheproof, EncapsulationGivesTheExpectedCiphertextOrRejectsTheKey) {
  forEachTest("wycheproof_mlkem_768_encaps_test.json", [](const Json& test) {
    const bool valid = expectedValid(test);
    const Bytes ek = fromHex(test["ek"].text);
    const Bytes m = fromHex(test["m"].text);
    ASSERT_EQ(m.size(), 32u);
    std::uint8_t ct[ciphertextSize], key[sharedSecretSize];
    const bool encapsulated = encapsChecked(ek, m.data(), ct, key);
    ASSERT_EQ(encapsulated, valid);
    if (!encapsulated) return;
    EXPECT_EQ(toHex(ct, sizeof ct), test["c"].text);
    EXPECT_EQ(toHex(key, sizeof key), test["K"].text);
  });
}

}  // namespace
}  // namespace tavan::mlkem
