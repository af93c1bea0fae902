// Times our ML-KEM-768 against OpenSSL's X25519 (EVP, as a TLS engine calls it) in the same
// run, and prints microseconds per operation and the ratio of one ML-KEM round trip (keygen,
// encaps, decaps) to one X25519 derive.
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/clock.h"
#include "platform/mlkem/mlkem768.h"

namespace {

using tavan::Nanos;

constexpr int rounds = 5;                 // the best round counts: least disturbed
constexpr Nanos roundTime = 200'000'000;  // per round and operation

// Microseconds per call of op, the best of several timed rounds.
double timeOp(const std::function<void()>& op) {
  op();  // warm
  double best = 0;
  for (int r = 0; r < rounds; ++r) {
    long count = 0;
    const Nanos start = tavan::now();
    Nanos elapsed;
    do {
      op();
      ++count;
      elapsed = tavan::since(start);
    } while (elapsed < roundTime);
    const double us = static_cast<double>(elapsed) / 1e3 / static_cast<double>(count);
    if (r == 0 || us < best) best = us;
  }
  return best;
}

EVP_PKEY* x25519Keygen() {
  EVP_PKEY* key = nullptr;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
  if (ctx == nullptr || EVP_PKEY_keygen_init(ctx) <= 0 || EVP_PKEY_keygen(ctx, &key) <= 0)
    key = nullptr;
  EVP_PKEY_CTX_free(ctx);
  return key;
}

bool x25519Derive(EVP_PKEY* own, EVP_PKEY* peer, unsigned char out[32]) {
  std::size_t len = 32;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(own, nullptr);
  const bool ok = ctx != nullptr && EVP_PKEY_derive_init(ctx) > 0 &&
                  EVP_PKEY_derive_set_peer(ctx, peer) > 0 && EVP_PKEY_derive(ctx, out, &len) > 0 &&
                  len == 32;
  EVP_PKEY_CTX_free(ctx);
  return ok;
}

}  // namespace

int main() {
  namespace mlkem = tavan::mlkem;
  static std::uint8_t ek[mlkem::encapsKeySize], dk[mlkem::decapsKeySize];
  static std::uint8_t ct[mlkem::ciphertextSize], sent[32], received[32];

  // What is timed must work: one checked round trip of each first.
  mlkem::keygen(ek, dk);
  if (!mlkem::encaps(ek, ct, sent)) {
    std::fprintf(stderr, "mlkem_bench: encaps rejected a fresh key\n");
    return 1;
  }
  mlkem::decaps(dk, ct, received);
  if (std::memcmp(sent, received, 32) != 0) {
    std::fprintf(stderr, "mlkem_bench: decaps disagrees with encaps\n");
    return 1;
  }
  EVP_PKEY* own = x25519Keygen();
  EVP_PKEY* peer = x25519Keygen();
  unsigned char a[32], b[32];
  if (own == nullptr || peer == nullptr || !x25519Derive(own, peer, a) ||
      !x25519Derive(peer, own, b) || std::memcmp(a, b, 32) != 0) {
    std::fprintf(stderr, "mlkem_bench: OpenSSL X25519 failed\n");
    return 1;
  }

  bool failed = false;
  const double keygen = timeOp([&] { mlkem::keygen(ek, dk); });
  const double encaps = timeOp([&] { failed |= !mlkem::encaps(ek, ct, sent); });
  const double decaps = timeOp([&] { mlkem::decaps(dk, ct, received); });
  const double xKeygen = timeOp([&] {
    EVP_PKEY* key = x25519Keygen();
    failed |= key == nullptr;
    EVP_PKEY_free(key);
  });
  const double xDerive = timeOp([&] { failed |= !x25519Derive(own, peer, a); });
  EVP_PKEY_free(own);
  EVP_PKEY_free(peer);
  if (failed) {
    std::fprintf(stderr, "mlkem_bench: an operation failed while timed\n");
    return 1;
  }

  const double roundTrip = keygen + encaps + decaps;
  std::printf("ML-KEM-768 keygen          %9.1f µs\n", keygen);
  std::printf("ML-KEM-768 encaps          %9.1f µs\n", encaps);
  std::printf("ML-KEM-768 decaps          %9.1f µs\n", decaps);
  std::printf("ML-KEM-768 all three       %9.1f µs\n", roundTrip);
  std::printf("OpenSSL X25519 keygen      %9.1f µs\n", xKeygen);
  std::printf("OpenSSL X25519 derive      %9.1f µs\n", xDerive);
  std::printf("ratio (keygen + encaps + decaps) / X25519 derive: %.2f (goal: at most 4)\n",
              roundTrip / xDerive);
  return 0;
}
