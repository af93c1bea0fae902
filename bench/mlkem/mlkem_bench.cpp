// Times our ML-KEM-768 against OpenSSL's X25519 (EVP, as a TLS engine calls it) in the same
// run, and prints microseconds per operation and the ratio of one ML-KEM round trip (keygen,
// encaps, decaps) to one X25519 derive.
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/mlkem/mlkem768.h"

namespace {

using tavan::Nanos;

// The operations take turns, a short stretch each, many times over, and each keeps its best
// stretch: load from other programs then falls on all of them alike instead of on whichever
// happened to run while it lasted.
constexpr int rounds = 25;
constexpr Nanos stretch = 40'000'000;

struct Op {
  const char* name;
  std::function<void()> run;
  double best = 0;  // µs per call
};

void timeAll(std::vector<Op>& ops) {
  for (Op& op : ops) op.run();  // warm
  for (int r = 0; r < rounds; ++r) {
    for (Op& op : ops) {
      long count = 0;
      const Nanos start = tavan::now();
      Nanos elapsed;
      do {
        op.run();
        ++count;
        elapsed = tavan::since(start);
      } while (elapsed < stretch);
      const double us = static_cast<double>(elapsed) / 1e3 / static_cast<double>(count);
      if (r == 0 || us < op.best) op.best = us;
    }
  }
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
  std::vector<Op> ops = {
      {"ML-KEM-768 keygen", [&] { mlkem::keygen(ek, dk); }},
      {"ML-KEM-768 encaps", [&] { failed |= !mlkem::encaps(ek, ct, sent); }},
      {"ML-KEM-768 decaps", [&] { mlkem::decaps(dk, ct, received); }},
      {"OpenSSL X25519 keygen",
       [&] {
         EVP_PKEY* key = x25519Keygen();
         failed |= key == nullptr;
         EVP_PKEY_free(key);
       }},
      {"OpenSSL X25519 derive", [&] { failed |= !x25519Derive(own, peer, a); }},
  };
  timeAll(ops);
  EVP_PKEY_free(own);
  EVP_PKEY_free(peer);
  if (failed) {
    std::fprintf(stderr, "mlkem_bench: an operation failed while timed\n");
    return 1;
  }

  for (const Op& op : ops) std::printf("%-26s %9.1f µs\n", op.name, op.best);
  const double roundTrip = ops[0].best + ops[1].best + ops[2].best;
  std::printf("%-26s %9.1f µs\n", "ML-KEM-768 all three", roundTrip);
  std::printf("ratio (keygen + encaps + decaps) / X25519 derive: %.2f (goal: at most 4)\n",
              roundTrip / ops[4].best);
  return 0;
}
