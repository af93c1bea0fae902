#include "platform/aead/gcm.h"

#include <algorithm>
#include <cassert>

#include "platform/aead/tag.h"

namespace tavan::aead {
namespace {

constexpr std::size_t tagSize = 16;
// Counter 1 masks the tag; the text starts at 2.
constexpr std::uint32_t firstTextCounter = 2;
// The text is encrypted and hashed in slices small enough to stay in the first-level cache
// between the two passes.
constexpr std::size_t slice = 1024;

Ghash hashKey(const Aes& aes) {
  const std::uint8_t zero[16] = {};
  std::uint8_t h[16];
  aes.encryptBlock(zero, h);
  return Ghash(h);
}

}  // namespace

Gcm::Gcm(const Aes& aes) : aes_(aes), ghash_(hashKey(aes_)) {}

void Gcm::tag(std::uint8_t out[16], const std::uint8_t* nonce, const Ghash::State& s) const {
  std::uint8_t hash[16];
  Ghash::store(s, hash);
  aes_.ctr32(out, hash, 16, nonce, 1);
}

void Gcm::sealTo(std::uint8_t* out, Bytes nonce, Bytes plaintext, Bytes ad) const {
  assert(nonce.size() == 12);
  Ghash::State s;
  ghash_.update(s, ad.data(), ad.size());
  const std::uint8_t* in = plaintext.data();
  std::uint32_t counter = firstTextCounter;
  for (std::size_t done = 0; done < plaintext.size();) {
    const std::size_t n = std::min(slice, plaintext.size() - done);
    counter = aes_.ctr32(out + done, in + done, n, nonce.data(), counter);
    ghash_.update(s, out + done, n);
    done += n;
  }
  ghash_.lengths(s, ad.size(), plaintext.size());
  tag(out + plaintext.size(), nonce.data(), s);
}

bool Gcm::openTo(std::uint8_t* out, Bytes nonce, Bytes sealed, Bytes ad) const {
  if (nonce.size() != 12 || sealed.size() < tagSize) return false;
  const std::size_t len = sealed.size() - tagSize;
  // The whole tag is checked before any plaintext is written, so a forgery leaves out as it was.
  Ghash::State s;
  ghash_.update(s, ad.data(), ad.size());
  ghash_.update(s, sealed.data(), len);
  ghash_.lengths(s, ad.size(), len);
  std::uint8_t expected[16];
  tag(expected, nonce.data(), s);
  if (!tagsEqual(expected, sealed.data() + len, tagSize)) return false;
  aes_.ctr32(out, sealed.data(), len, nonce.data(), firstTextCounter);
  return true;
}

}  // namespace tavan::aead
