// The C2SP CCTV vectors: the strcmp decapsulation and the keys that fail the modulus check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/mlkem/mlkem768.h"
#include "vectors.h"

namespace tavan::mlkem {
namespace {

using testing::Bytes;
using testing::fromHex;
using testing::toHex;

// The value of the line "name = hex" of a text.
std::string field(const std::string& text, const std::string& name) {
  const std::string prefix = name + " = ";
  for (const std::string& line : testing::lines(text)) {
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
  }
  ADD_FAILURE() << "no line " << name;
  return {};
}

// The ciphertext agrees with its re-encryption up to a zero byte and differs after it: a
// comparison that stops at the first zero, like strcmp, would accept it.
TEST(MlkemCctv, StrcmpCiphertextIsRejectedImplicitly) {
  const std::string text =
      testing::readFile(testing::vectorPath("mlkem/cctv_strcmp_ML-KEM-768.txt"));
  const Bytes dk = fromHex(field(text, "dk"));
  const Bytes ct = fromHex(field(text, "c"));
  ASSERT_EQ(dk.size(), decapsKeySize);
  ASSERT_EQ(ct.size(), ciphertextSize);
  std::uint8_t key[sharedSecretSize];
  ASSERT_TRUE(decapsChecked(dk, ct, key));
  EXPECT_EQ(toHex(key, sizeof key), field(text, "K"));
}

// Each key has one coefficient from q to 4095; every one must fail the modulus check, and
// encapsulation to it must write nothing.
TEST(MlkemCctv, EveryKeyWithACoefficientOfQOrMoreIsRejected) {
  const std::string path = testing::vectorPath("mlkem/cctv_modulus_ML-KEM-768.txt.gz");
  const std::string command = "gzip -dc '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr) << command;
  std::string text;
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
  ASSERT_EQ(pclose(pipe), 0) << command;

  int keys = 0, accepted = 0;
  const std::uint8_t m[32] = {};
  for (const std::string& line : testing::lines(text)) {
    const Bytes ek = fromHex(line);
    ASSERT_EQ(ek.size(), encapsKeySize) << "key " << keys;
    ++keys;
    std::uint8_t ct[ciphertextSize], key[sharedSecretSize];
    std::memset(ct, 0xa5, sizeof ct);
    std::memset(key, 0xa5, sizeof key);
    const bool valid = encapsKeyValid(ek.data());
    const bool encapsulated = encapsDerand(ek.data(), m, ct, key);
    if (valid || encapsulated) {
      if (++accepted <= 3) ADD_FAILURE() << "key " << keys - 1 << " accepted";
    }
    EXPECT_TRUE(std::all_of(ct, ct + sizeof ct, [](std::uint8_t b) { return b == 0xa5; }));
    EXPECT_TRUE(std::all_of(key, key + sizeof key, [](std::uint8_t b) { return b == 0xa5; }));
  }
  EXPECT_GT(keys, 0) << "no keys read";
  EXPECT_EQ(accepted, 0);
}

}  // namespace
}  // namespace tavan::mlkem
