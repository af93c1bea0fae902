// The certificate's fields, read back through OpenSSL, and the point the client takes from it.
#include "platform/tls/certificate.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>

#include "fixture.h"

namespace tavan::tls {
namespace {

struct Parsed {
  X509* x;
  explicit Parsed(const std::vector<std::uint8_t>& der) {
    const unsigned char* p = der.data();
    x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  }
  ~Parsed() { X509_free(x); }
};

std::time_t asTime(const ASN1_TIME* t) {
  struct tm tm {};
  ASN1_TIME_to_tm(t, &tm);
  return timegm(&tm);
}

TEST(Certificate, HasExactlyTheFieldsOfTheTable) {
  const auto key = EcdsaKey::generate();
  ASSERT_TRUE(key);
  const Nanos first = 1'700'000'000'000'000'000, second = first + 2'500'000'000;
  const auto der = makeCertificate(*key, first - 3'600'000'000'000, second + 3'600'000'000'000);
  ASSERT_TRUE(der);
  Parsed cert(*der);
  ASSERT_TRUE(cert.x);
  X509* x = cert.x;
  EXPECT_EQ(X509_get_version(x), X509_VERSION_3);
  EXPECT_EQ(ASN1_INTEGER_get(X509_get0_serialNumber(x)), 1);
  EXPECT_EQ(X509_get_signature_nid(x), NID_ecdsa_with_SHA256);
  char cn[64] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(x), NID_commonName, cn, sizeof cn);
  EXPECT_STREQ(cn, "bench");
  EXPECT_EQ(X509_NAME_entry_count(X509_get_subject_name(x)), 1);
  EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(x), X509_get_issuer_name(x)), 0);
  EXPECT_EQ(asTime(X509_get0_notBefore(x)), 1'700'000'000 - 3600);
  EXPECT_EQ(asTime(X509_get0_notAfter(x)), 1'700'000'002 + 3600);

  ASSERT_EQ(X509_get_ext_count(x), 1);
  X509_EXTENSION* e = X509_get_ext(x, 0);
  EXPECT_EQ(OBJ_obj2nid(X509_EXTENSION_get_object(e)), NID_subject_alt_name);
  EXPECT_EQ(X509_EXTENSION_get_critical(e), 0);
  auto* names = static_cast<GENERAL_NAMES*>(X509V3_EXT_d2i(e));
  ASSERT_EQ(sk_GENERAL_NAME_num(names), 1);
  const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, 0);
  ASSERT_EQ(name->type, GEN_DNS);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.dNSName)),
                        ASN1_STRING_length(name->d.dNSName)),
            "bench");
  GENERAL_NAMES_free(names);

  // Self-signed with the key it certifies, which is the server key's public key.
  EVP_PKEY* pub = X509_get0_pubkey(x);
  EXPECT_EQ(X509_verify(x, pub), 1);
  EXPECT_EQ(EVP_PKEY_eq(pub, key->pkey()), 1);
}

TEST(Certificate, ThePointIsTheKeysAndMalformedInputGivesNone) {
  const auto id = testing::makeIdentity();
  const auto point = certificateP256Point(id.certificate);
  ASSERT_TRUE(point);
  std::uint8_t expected[65];
  std::size_t n = 0;
  ASSERT_EQ(EVP_PKEY_get_octet_string_param(id.key.pkey(), OSSL_PKEY_PARAM_PUB_KEY, expected,
                                            sizeof expected, &n),
            1);
  ASSERT_EQ(n, 65u);
  EXPECT_EQ(std::memcmp(point->data(), expected, 65), 0);

  // Every truncation fails cleanly.
  for (std::size_t cut = 1; cut < id.certificate.size(); cut += 7)
    EXPECT_FALSE(certificateP256Point(Bytes(id.certificate).first(cut))) << cut;
  // The curve's OID changed to secp384r1's last byte: not a P-256 key.
  std::vector<std::uint8_t> other = id.certificate;
  const std::uint8_t oid[] = {0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07};
  auto at = std::search(other.begin(), other.end(), std::begin(oid), std::end(oid));
  ASSERT_NE(at, other.end());
  at[9] = 0x08;
  EXPECT_FALSE(certificateP256Point(other));
}

}  // namespace
}  // namespace tavan::tls
