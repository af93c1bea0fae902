#include "platform/tls/keyshare.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "platform/random.h"

namespace tavan::tls {

SharedSecret::~SharedSecret() { OPENSSL_cleanse(bytes.data(), bytes.size()); }

std::unique_ptr<KeyShare> makeKeyShare(std::uint16_t group) {
  switch (group) {
    case group::x25519MlKem768:
      return std::make_unique<X25519MlKem768Share>();
    case group::x25519:
      return std::make_unique<X25519Share>();
    case group::secp256r1:
      return std::make_unique<EcdhShare>(group, Curve::p256);
    case group::secp384r1:
      return std::make_unique<EcdhShare>(group, Curve::p384);
    case group::secp521r1:
      return std::make_unique<EcdhShare>(group, Curve::p521);
    default:
      return nullptr;
  }
}

bool X25519Share::generate(std::span<const std::uint8_t, 32> privateKey) {
  key_.reset();
  if (auto key = X25519Key::fromPrivate(privateKey)) key_.emplace(std::move(*key));
  return key_.has_value();
}

bool X25519Share::generate() {
  key_.reset();
  if (auto key = X25519Key::generate()) key_.emplace(std::move(*key));
  return key_.has_value();
}

bool X25519Share::finish(Bytes serverShare, SharedSecret& secret) const {
  secret.size = x25519SecretSize;
  return derive(serverShare, secret.bytes.data());
}

std::optional<Alert> X25519Share::answer(Bytes clientShare, SharedSecret& secret) {
  if (!generate()) return Alert::internalError;
  if (!finish(clientShare, secret)) return Alert::illegalParameter;
  return std::nullopt;
}

bool EcdhShare::generate() {
  key_.reset();
  if (auto key = EcdhKey::generate(curve_)) key_.emplace(std::move(*key));
  return key_.has_value();
}

bool EcdhShare::finish(Bytes serverShare, SharedSecret& secret) const {
  secret.size = coordinateSize(curve_);
  return key_ && key_->derive(serverShare, secret.bytes.data());
}

std::optional<Alert> EcdhShare::answer(Bytes clientShare, SharedSecret& secret) {
  if (!generate()) return Alert::internalError;
  if (!finish(clientShare, secret)) return Alert::illegalParameter;
  return std::nullopt;
}

X25519MlKem768Share::~X25519MlKem768Share() {
  OPENSSL_cleanse(decapsKey_.data(), decapsKey_.size());
}

bool X25519MlKem768Share::generate() {
  // One draw for the X25519 private key and the ML-KEM seed d and z.
  std::array<std::uint8_t, 3 * 32> fresh;
  randomFill(fresh);
  const std::span<const std::uint8_t, 3 * 32> f(fresh);
  const bool ok = x25519_.generate(f.first<32>());
  if (ok) mlkem::keygenDerand(f.data() + 32, f.data() + 64, share_.data(), decapsKey_.data());
  OPENSSL_cleanse(fresh.data(), fresh.size());
  if (!ok) return false;
  const Bytes x = x25519_.share();
  std::copy(x.begin(), x.end(), share_.begin() + mlkem::encapsKeySize);
  shareSize_ = hybridClientShareSize;
  return true;
}

bool X25519MlKem768Share::finish(Bytes serverShare, SharedSecret& secret) const {
  if (serverShare.size() != hybridServerShareSize || shareSize_ != hybridClientShareSize)
    return false;
  secret.size = hybridSecretSize;
  mlkem::decaps(decapsKey_.data(), serverShare.data(), secret.bytes.data());
  return x25519_.derive(serverShare.subspan(mlkem::ciphertextSize),
                        secret.bytes.data() + mlkem::sharedSecretSize);
}

std::optional<Alert> X25519MlKem768Share::answer(Bytes clientShare, SharedSecret& secret) {
  if (clientShare.size() != hybridClientShareSize) return Alert::illegalParameter;
  // One draw for the X25519 private key and the ML-KEM message.
  std::array<std::uint8_t, 2 * 32> fresh;
  randomFill(fresh);
  const std::span<const std::uint8_t, 2 * 32> f(fresh);
  if (!x25519_.generate(f.first<32>())) {
    OPENSSL_cleanse(fresh.data(), fresh.size());
    return Alert::internalError;
  }
  secret.size = hybridSecretSize;
  const bool ok =
      mlkem::encapsDerand(clientShare.data(), f.data() + 32, share_.data(), secret.bytes.data()) &&
      x25519_.derive(clientShare.subspan(mlkem::encapsKeySize),
                     secret.bytes.data() + mlkem::sharedSecretSize);
  OPENSSL_cleanse(fresh.data(), fresh.size());
  if (!ok) return Alert::illegalParameter;
  const Bytes x = x25519_.share();
  std::copy(x.begin(), x.end(), share_.begin() + mlkem::ciphertextSize);
  shareSize_ = hybridServerShareSize;
  return std::nullopt;
}

}  // namespace tavan::tls
