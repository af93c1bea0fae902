#include "platform/tls/server.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "platform/mlkem/mlkem768.h"
#include "platform/random.h"
#include "platform/tls/writer.h"

namespace tavan::tls {
namespace {

bool contains(const std::vector<std::uint16_t>& list, std::uint16_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

const KeyShare* shareFor(const ClientHello& hello, std::uint16_t g) {
  for (const KeyShare& s : hello.shares)
    if (s.group == g) return &s;
  return nullptr;
}

}  // namespace

std::uint16_t chooseGroup(const ClientHello& hello) {
  std::uint16_t withShare = 0, without = 0;
  for (std::uint16_t g : defaultGroups) {
    if (!contains(hello.groups, g)) continue;
    if (g == group::x25519MlKem768) return g;
    if (shareFor(hello, g)) {
      if (!withShare) withShare = g;
    } else if (!without) {
      without = g;
    }
  }
  return withShare ? withShare : without;
}

void ServerHandshake::onMessage(HandshakeType type, Bytes body, Bytes message) {
  if (!helloDone_) {
    if (type != HandshakeType::clientHello) return fail(Alert::unexpectedMessage);
    return clientHello(body, message);
  }
  if (established() || type != HandshakeType::finished) return fail(Alert::unexpectedMessage);
  finished(body);
}

void ServerHandshake::clientHello(Bytes body, Bytes message) {
  helloDone_ = true;
  ClientHello hello;
  Alert why;
  if (!parseClientHello(body, hello, why)) return fail(why);
  if (!hello.offersTls13) return fail(Alert::protocolVersion);
  for (const Suite& s : suites) {
    if (contains(hello.suites, s.id)) {
      suite_ = &s;
      break;
    }
  }
  if (!suite_) return fail(Alert::handshakeFailure);
  if (!hello.hasGroups || !hello.hasShares || !hello.hasSignatureSchemes)
    return fail(Alert::missingExtension);
  if (!contains(hello.signatureSchemes, ecdsaSecp256r1Sha256)) return fail(Alert::handshakeFailure);

  // A group without a share would need a HelloRetryRequest, and the NIST curves are not
  // computed here: both end the handshake.
  const std::uint16_t chosen = chooseGroup(hello);
  const KeyShare* theirs = chosen ? shareFor(hello, chosen) : nullptr;
  if (!theirs || (chosen != group::x25519MlKem768 && chosen != group::x25519))
    return fail(Alert::handshakeFailure);
  group_ = chosen;

  // One draw from the random source: the X25519 private key, the ML-KEM message, the random.
  std::array<std::uint8_t, 3 * 32> fresh;
  randomFill(fresh);
  const std::span<const std::uint8_t, 3 * 32> f(fresh);
  auto x25519 = X25519Key::fromPrivate(f.first<32>());
  OPENSSL_cleanse(fresh.data(), 32);
  if (!x25519) return fail(Alert::internalError);
  std::array<std::uint8_t, mlkem::sharedSecretSize + x25519Size> shared;
  std::array<std::uint8_t, hybridServerShareSize> share;
  Bytes secret, ours;
  if (chosen == group::x25519MlKem768) {
    if (theirs->data.size() != hybridClientShareSize) return fail(Alert::illegalParameter);
    if (!mlkem::encapsDerand(theirs->data.data(), f.data() + 32, share.data(), shared.data()) ||
        !x25519->derive(theirs->data.subspan(mlkem::encapsKeySize), shared.data() + 32))
      return fail(Alert::illegalParameter);
    std::copy(x25519->publicKey().begin(), x25519->publicKey().end(),
              share.begin() + mlkem::ciphertextSize);
    secret = shared;
    ours = share;
  } else {
    if (theirs->data.size() != x25519Size || !x25519->derive(theirs->data, shared.data()))
      return fail(Alert::illegalParameter);
    secret = Bytes(shared.data(), x25519Size);
    ours = x25519->publicKey();
  }

  std::vector<std::uint8_t> flight;
  flight.reserve(2048 + config_.certificate.size());
  writeServerHello(flight, f.subspan<64, 32>(), hello.sessionId, suite_->id, {chosen, ours});
  transcript_ = std::make_unique<Hash>(suite_->hash);
  transcript_->update(message);
  transcript_->update(flight);
  KeySchedule schedule(suite_->hash);
  schedule.handshake(secret);
  OPENSSL_cleanse(shared.data(), shared.size());
  const std::size_t n = transcript_->size();
  std::uint8_t th[maxHashSize];
  transcript_->current(th);
  secrets_.clientHandshake = schedule.derive("c hs traffic", Bytes(th, n));
  secrets_.serverHandshake = schedule.derive("s hs traffic", Bytes(th, n));
  sendHandshake(flight);
  sendChangeCipherSpec();
  write_.install(*suite_, secrets_.serverHandshake);

  // EncryptedExtensions, Certificate, CertificateVerify and Finished go out in one record.
  flight.clear();
  std::size_t at = openMessage(flight, HandshakeType::encryptedExtensions);
  Writer w(flight);
  w.u16(0);
  closeMessage(flight, at);

  at = openMessage(flight, HandshakeType::certificate);
  w.u8(0);  // no request context
  const std::size_t list = w.open(3);
  const std::size_t entry = w.open(3);
  w.bytes(config_.certificate);
  w.close(entry, 3);
  w.u16(0);
  w.close(list, 3);
  closeMessage(flight, at);
  transcript_->update(flight);

  std::uint8_t digest[32];
  transcript_->current(th);
  certificateVerifyDigest(Bytes(th, n), digest);
  std::vector<std::uint8_t> signature;
  if (!config_.key || !config_.key->sign(digest, signature)) return fail(Alert::internalError);
  const std::size_t verifyAt = flight.size();
  at = openMessage(flight, HandshakeType::certificateVerify);
  w.u16(ecdsaSecp256r1Sha256);
  const std::size_t sig = w.open(2);
  w.bytes(signature);
  w.close(sig, 2);
  closeMessage(flight, at);
  transcript_->update(Bytes(flight).subspan(verifyAt));

  const std::size_t finishedAt = flight.size();
  at = openMessage(flight, HandshakeType::finished);
  transcript_->current(th);
  flight.resize(flight.size() + n);
  finishedMac(suite_->hash, secrets_.serverHandshake, Bytes(th, n), flight.data() + at + 3);
  closeMessage(flight, at);
  transcript_->update(Bytes(flight).subspan(finishedAt));
  sendHandshake(flight);

  transcript_->current(serverFinishedHash_.data());
  schedule.master();
  secrets_.clientApplication =
      schedule.derive("c ap traffic", Bytes(serverFinishedHash_.data(), n));
  secrets_.serverApplication =
      schedule.derive("s ap traffic", Bytes(serverFinishedHash_.data(), n));
  write_.install(*suite_, secrets_.serverApplication);
  read_.install(*suite_, secrets_.clientHandshake);
  keyChange();
  allowChangeCipherSpec();
}

void ServerHandshake::finished(Bytes body) {
  const std::size_t n = transcript_->size();
  if (body.size() != n) return fail(Alert::decodeError);
  std::uint8_t expected[maxHashSize];
  finishedMac(suite_->hash, secrets_.clientHandshake, Bytes(serverFinishedHash_.data(), n),
              expected);
  if (CRYPTO_memcmp(expected, body.data(), n) != 0) return fail(Alert::decryptError);
  read_.install(*suite_, secrets_.clientApplication);
  keyChange();
  setEstablished();
}

}  // namespace tavan::tls
