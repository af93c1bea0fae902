// Every applicable Wycheproof vector, sealed and opened, into separate storage and in place.
#include <gtest/gtest.h>

#include <string>

#include "ciphers.h"
#include "platform/aead/chacha20poly1305.h"
#include "platform/aead/gcm.h"
#include "support/hex.h"
#include "support/json.h"

namespace tavan::test {
namespace {

struct Vector {
  std::string id;
  ByteVector iv, aad, msg, sealed;
  bool valid;
};

Vector vectorOf(const Json& t) {
  Vector v{t["tcId"].text + " (" + t["comment"].text + ")",
           fromHex(t["iv"].text),
           fromHex(t["aad"].text),
           fromHex(t["msg"].text),
           fromHex(t["ct"].text + t["tag"].text),
           t["result"].text == "valid"};
  return v;
}

// Seals and opens one vector. A valid one must seal to exactly its ciphertext and tag and
// open to its message; an invalid one must fail to open and leave the destination untouched.
void check(const aead::Aead& cipher, const Vector& v) {
  SCOPED_TRACE("tcId " + v.id);
  const std::size_t textSize = v.sealed.size() >= 16 ? v.sealed.size() - 16 : 0;
  if (v.valid) {
    ByteVector out(v.msg.size() + 16);
    cipher.sealTo(out.data(), v.iv, v.msg, v.aad);
    EXPECT_EQ(out, v.sealed);

    ByteVector inPlace = v.msg;
    inPlace.resize(v.msg.size() + 16);
    cipher.sealTo(inPlace.data(), v.iv, {inPlace.data(), v.msg.size()}, v.aad);
    EXPECT_EQ(inPlace, v.sealed);
  }

  const std::uint8_t untouched = 0xa5;
  ByteVector plain(textSize, untouched);
  EXPECT_EQ(cipher.openTo(plain.data(), v.iv, v.sealed, v.aad), v.valid);
  if (v.valid) {
    EXPECT_EQ(plain, v.msg);
  } else {
    EXPECT_EQ(plain, ByteVector(textSize, untouched));
  }

  ByteVector inPlace = v.sealed;
  EXPECT_EQ(cipher.openTo(inPlace.data(), v.iv, inPlace, v.aad), v.valid);
  if (v.valid) {
    EXPECT_EQ(ByteVector(inPlace.begin(), inPlace.begin() + static_cast<long>(textSize)), v.msg);
  } else {
    EXPECT_EQ(inPlace, v.sealed);
  }
}

Json load(const std::string& name) {
  std::string error;
  Json doc = readJsonFile(std::string(TAVAN_VECTORS_DIR) + "/aead/" + name, error);
  EXPECT_EQ(error, "");
  return doc;
}

TEST(Wycheproof, AesGcm) {
  const Json doc = load("wycheproof_aes_gcm_test.json");
  int checked128 = 0, checked256 = 0;
  for (const Json& group : doc["testGroups"].items) {
    const int keyBits = group["keySize"].asInt();
    if (group["ivSize"].asInt() != 96 || group["tagSize"].asInt() != 128) continue;
    if (keyBits != 128 && keyBits != 256) continue;
    for (const Json& t : group["tests"].items) {
      const ByteVector key = fromHex(t["key"].text);
      ASSERT_EQ(key.size() * 8, static_cast<std::size_t>(keyBits));
      check(aead::Gcm(aead::Aes{key}), vectorOf(t));
      (keyBits == 128 ? checked128 : checked256)++;
    }
  }
  // The file was read and both key sizes were found in it.
  EXPECT_GT(checked128, 0);
  EXPECT_GT(checked256, 0);
}

TEST(Wycheproof, ChaCha20Poly1305) {
  const Json doc = load("wycheproof_chacha20_poly1305_test.json");
  int checked = 0, wrongNonceSize = 0;
  for (const Json& group : doc["testGroups"].items) {
    for (const Json& t : group["tests"].items) {
      const Vector v = vectorOf(t);
      // Nonces of other sizes are invalid by definition; they may only be rejected.
      if (v.iv.size() != 12) {
        ASSERT_FALSE(v.valid);
        ++wrongNonceSize;
      }
      check(aead::ChaCha20Poly1305(fromHex(t["key"].text)), v);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(wrongNonceSize, 0);
}

}  // namespace
}  // namespace tavan::test
