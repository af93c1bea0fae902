// A RAND_METHOD is deprecated in OpenSSL 3.0, but it is the one hook that takes every draw
// (RAND_bytes_ex and RAND_priv_bytes_ex hand a non-default method the request) without a
// provider of our own.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/tls/libcrypto_random.h"

#include <openssl/rand.h>

#include <atomic>

namespace tavan::tls {
namespace {

std::atomic<FillFn> source{nullptr};

int bytes(unsigned char* buf, int num) {
  if (num < 0) return 0;
  source.load()(std::span(buf, static_cast<std::size_t>(num)));
  return 1;
}

// The kernel's source needs no seed from libcrypto's callers.
int ignoreSeed(const void*, int) { return 1; }
int ignoreAddition(const void*, int, double) { return 1; }
int alwaysReady() { return 1; }

const RAND_METHOD method = {
    ignoreSeed, bytes, nullptr, ignoreAddition, bytes, alwaysReady,
};

}  // namespace

bool routeLibcryptoRandom(FillFn fill) {
  source.store(fill);
  return RAND_set_rand_method(&method) == 1;
}

}  // namespace tavan::tls
