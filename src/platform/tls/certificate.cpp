#include "platform/tls/certificate.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <ctime>

namespace tavan::tls {
namespace {

std::time_t toTime(Nanos ns) {
  // Whole seconds, rounding towards the past.
  Nanos s = ns / 1'000'000'000;
  if (ns % 1'000'000'000 < 0) --s;
  return static_cast<std::time_t>(s);
}

bool addDnsName(X509* x, const char* name) {
  GENERAL_NAMES* names = GENERAL_NAMES_new();
  GENERAL_NAME* gn = GENERAL_NAME_new();
  ASN1_IA5STRING* ia5 = ASN1_IA5STRING_new();
  bool ok = names && gn && ia5 && ASN1_STRING_set(ia5, name, -1) == 1;
  if (ok) {
    GENERAL_NAME_set0_value(gn, GEN_DNS, ia5);
    ia5 = nullptr;
    ok = sk_GENERAL_NAME_push(names, gn) > 0;
    if (ok) gn = nullptr;
  }
  ok = ok && X509_add1_ext_i2d(x, NID_subject_alt_name, names, 0, X509V3_ADD_DEFAULT) == 1;
  ASN1_IA5STRING_free(ia5);
  GENERAL_NAME_free(gn);
  GENERAL_NAMES_free(names);
  return ok;
}

// One DER element of the expected tag; its contents in out.
bool element(Reader& r, std::uint8_t tag, Reader& out) {
  Reader saved = r;
  std::uint8_t t, first;
  if (!r.u8(t) || t != tag || !r.u8(first)) {
    r = saved;
    return false;
  }
  std::size_t length = first;
  if (first & 0x80) {
    const std::size_t n = first & 0x7f;
    if (n == 0 || n > 3) {
      r = saved;
      return false;
    }
    length = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t b;
      if (!r.u8(b)) {
        r = saved;
        return false;
      }
      length = length << 8 | b;
    }
  }
  Bytes body;
  if (!r.bytes(length, body)) {
    r = saved;
    return false;
  }
  out = Reader(body);
  return true;
}

bool skipElement(Reader& r, std::uint8_t tag) {
  Reader ignored;
  return element(r, tag, ignored);
}

constexpr std::uint8_t sequence = 0x30;
constexpr std::uint8_t oidEcPublicKey[] = {0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01};
constexpr std::uint8_t oidPrime256v1[] = {0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07};

bool oidIs(Reader& r, Bytes expected) {
  Reader oid;
  return element(r, 0x06, oid) && std::ranges::equal(oid.rest(), expected);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> makeCertificate(const EcdsaKey& key, Nanos notBefore,
                                                         Nanos notAfter) {
  initCrypto();
  X509* x = X509_new();
  if (!x) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> result;
  X509_NAME* name = X509_get_subject_name(x);
  const unsigned char cn[] = "bench";
  bool ok = X509_set_version(x, X509_VERSION_3) == 1 &&
            ASN1_INTEGER_set(X509_get_serialNumber(x), 1) == 1 &&
            X509_NAME_add_entry_by_NID(name, NID_commonName, MBSTRING_ASC, cn, -1, -1, 0) == 1 &&
            X509_set_issuer_name(x, name) == 1 &&
            ASN1_TIME_set(X509_getm_notBefore(x), toTime(notBefore)) != nullptr &&
            ASN1_TIME_set(X509_getm_notAfter(x), toTime(notAfter)) != nullptr &&
            X509_set_pubkey(x, key.pkey()) == 1 && addDnsName(x, "bench") &&
            X509_sign(x, key.pkey(), EVP_sha256()) > 0;
  if (ok) {
    const int n = i2d_X509(x, nullptr);
    if (n > 0) {
      std::vector<std::uint8_t> der(static_cast<std::size_t>(n));
      unsigned char* p = der.data();
      if (i2d_X509(x, &p) == n) result = std::move(der);
    }
  }
  X509_free(x);
  return result;
}

std::optional<Bytes> certificateP256Point(Bytes der) {
  Reader all(der), cert, tbs;
  if (!element(all, sequence, cert) || !element(cert, sequence, tbs)) return std::nullopt;
  skipElement(tbs, 0xa0);  // version, absent in version 1
  Reader spki, algorithm;
  if (!skipElement(tbs, 0x02) || !skipElement(tbs, sequence) || !skipElement(tbs, sequence) ||
      !skipElement(tbs, sequence) || !skipElement(tbs, sequence) || !element(tbs, sequence, spki) ||
      !element(spki, sequence, algorithm) || !oidIs(algorithm, oidEcPublicKey) ||
      !oidIs(algorithm, oidPrime256v1) || !algorithm.empty())
    return std::nullopt;
  Reader bits;
  std::uint8_t unused;
  if (!element(spki, 0x03, bits) || !spki.empty() || !bits.u8(unused) || unused != 0 ||
      bits.size() != 65 || bits.rest()[0] != 0x04)
    return std::nullopt;
  return bits.rest();
}

}  // namespace tavan::tls
