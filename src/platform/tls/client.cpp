#include "platform/tls/client.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "platform/random.h"
#include "platform/tls/certificate.h"
#include "platform/tls/hello.h"
#include "platform/tls/writer.h"

namespace tavan::tls {
namespace {

constexpr std::uint16_t signatureSchemes[] = {ecdsaSecp256r1Sha256};

}  // namespace

ClientHandshake::ClientHandshake(const ClientConfig& config) : config_(config) {
  // One draw from the random source for all of this half: the X25519 private key, the ML-KEM
  // seed d and z, the random and the session id.
  std::array<std::uint8_t, 5 * 32> fresh;
  randomFill(fresh);
  const std::span<const std::uint8_t, 5 * 32> f(fresh);
  if (auto key = X25519Key::fromPrivate(f.first<32>())) x25519_.emplace(std::move(*key));
  if (x25519_) {
    mlkem::keygenDerand(f.data() + 32, f.data() + 64, encapsKey_.data(), decapsKey_.data());
  }
  OPENSSL_cleanse(fresh.data(), 96);
  if (!x25519_) {
    failSilently(Alert::internalError);
    return;
  }
  const Bytes random = f.subspan<96, 32>();
  std::copy(fresh.begin() + 128, fresh.end(), sessionId_.begin());

  std::array<std::uint8_t, hybridClientShareSize> hybrid;
  std::copy(encapsKey_.begin(), encapsKey_.end(), hybrid.begin());
  std::copy(x25519_->publicKey().begin(), x25519_->publicKey().end(),
            hybrid.begin() + mlkem::encapsKeySize);
  const KeyShare shares[] = {{group::x25519MlKem768, hybrid},
                             {group::x25519, x25519_->publicKey()}};
  clientHello_.reserve(1536);
  writeClientHello(clientHello_, {.random = random,
                                  .sessionId = sessionId_,
                                  .suites = config_.suites,
                                  .groups = defaultGroups,
                                  .signatureSchemes = signatureSchemes,
                                  .shares = shares});
  // The first record says TLS 1.0 for the sake of old middleboxes (RFC 8446, 5.1).
  writePlainRecord(outbox(), ContentType::handshake, clientHello_, 0x0301);
}

void ClientHandshake::onMessage(HandshakeType type, Bytes body, Bytes message) {
  if (step_ == Step::done) {
    // Tickets are of no use to a client that never resumes.
    if (type == HandshakeType::newSessionTicket) return;
    return fail(Alert::unexpectedMessage);
  }
  const HandshakeType expected[] = {HandshakeType::serverHello, HandshakeType::encryptedExtensions,
                                    HandshakeType::certificate, HandshakeType::certificateVerify,
                                    HandshakeType::finished};
  if (type != expected[static_cast<int>(step_)]) return fail(Alert::unexpectedMessage);
  switch (step_) {
    case Step::serverHello:
      return serverHello(body, message);
    case Step::encryptedExtensions:
      return encryptedExtensions(body, message);
    case Step::certificate:
      return certificate(body, message);
    case Step::certificateVerify:
      return certificateVerify(body, message);
    case Step::finished:
      return finished(body, message);
    case Step::done:
      return;
  }
}

void ClientHandshake::serverHello(Bytes body, Bytes message) {
  ServerHello hello;
  Alert why;
  if (!parseServerHello(body, hello, why)) return fail(why);
  // This client always sends a share the server can use; a retry is beyond it.
  if (hello.retryRequest) return fail(Alert::handshakeFailure);
  if (hello.version != tls13) {
    return fail(hello.version == 0 ? Alert::protocolVersion : Alert::illegalParameter);
  }
  if (!std::ranges::equal(hello.sessionId, sessionId_)) return fail(Alert::illegalParameter);
  if (std::ranges::find(config_.suites, hello.suite) == config_.suites.end())
    return fail(Alert::illegalParameter);
  if (!hello.hasShare) return fail(Alert::missingExtension);

  std::array<std::uint8_t, mlkem::sharedSecretSize + x25519Size> shared;
  Bytes secret;
  const Bytes share = hello.share.data;
  if (hello.share.group == group::x25519MlKem768) {
    if (share.size() != hybridServerShareSize) return fail(Alert::illegalParameter);
    mlkem::decaps(decapsKey_.data(), share.data(), shared.data());
    if (!x25519_->derive(share.subspan(mlkem::ciphertextSize), shared.data() + 32))
      return fail(Alert::illegalParameter);
    secret = shared;
  } else if (hello.share.group == group::x25519) {
    if (share.size() != x25519Size || !x25519_->derive(share, shared.data()))
      return fail(Alert::illegalParameter);
    secret = Bytes(shared.data(), x25519Size);
  } else {
    return fail(Alert::illegalParameter);
  }
  group_ = hello.share.group;
  suite_ = findSuite(hello.suite);

  transcript_ = std::make_unique<Hash>(suite_->hash);
  transcript_->update(clientHello_);
  transcript_->update(message);
  schedule_ = std::make_unique<KeySchedule>(suite_->hash);
  schedule_->handshake(secret);
  OPENSSL_cleanse(shared.data(), shared.size());
  std::uint8_t th[maxHashSize];
  transcript_->current(th);
  const Bytes hash(th, transcript_->size());
  secrets_.clientHandshake = schedule_->derive("c hs traffic", hash);
  secrets_.serverHandshake = schedule_->derive("s hs traffic", hash);
  read_.install(*suite_, secrets_.serverHandshake);
  write_.install(*suite_, secrets_.clientHandshake);
  keyChange();
  allowChangeCipherSpec();
  step_ = Step::encryptedExtensions;
}

void ClientHandshake::encryptedExtensions(Bytes body, Bytes message) {
  Reader r(body), extensions;
  if (!r.prefixed16(extensions) || !r.empty()) return fail(Alert::decodeError);
  while (!extensions.empty()) {
    std::uint16_t type;
    Reader data;
    if (!extensions.u16(type) || !extensions.prefixed16(data)) return fail(Alert::decodeError);
  }
  transcript_->update(message);
  step_ = Step::certificate;
}

void ClientHandshake::certificate(Bytes body, Bytes message) {
  Reader r(body), context, list;
  if (!r.prefixed8(context) || !r.prefixed24(list) || !r.empty()) return fail(Alert::decodeError);
  if (!context.empty()) return fail(Alert::illegalParameter);
  if (list.empty()) return fail(Alert::decodeError);
  Reader first, extensions;
  if (!list.prefixed24(first) || !list.prefixed16(extensions)) return fail(Alert::decodeError);
  // Only this run's certificate, alone, is accepted.
  if (!list.empty() || !std::ranges::equal(first.rest(), config_.certificate))
    return fail(Alert::badCertificate);
  const auto point = certificateP256Point(first.rest());
  if (!point) return fail(Alert::badCertificate);
  std::copy(point->begin(), point->end(), serverPoint_.begin());
  transcript_->update(message);
  step_ = Step::certificateVerify;
}

void ClientHandshake::certificateVerify(Bytes body, Bytes message) {
  Reader r(body), signature;
  std::uint16_t scheme;
  if (!r.u16(scheme) || !r.prefixed16(signature) || !r.empty()) return fail(Alert::decodeError);
  if (scheme != ecdsaSecp256r1Sha256) return fail(Alert::illegalParameter);
  std::uint8_t th[maxHashSize], digest[32];
  transcript_->current(th);
  certificateVerifyDigest(Bytes(th, transcript_->size()), digest);
  if (!ecdsaVerifyP256(serverPoint_, digest, signature.rest())) return fail(Alert::decryptError);
  transcript_->update(message);
  step_ = Step::finished;
}

void ClientHandshake::finished(Bytes body, Bytes message) {
  const std::size_t n = transcript_->size();
  if (body.size() != n) return fail(Alert::decodeError);
  std::uint8_t th[maxHashSize], expected[maxHashSize];
  transcript_->current(th);
  finishedMac(suite_->hash, secrets_.serverHandshake, Bytes(th, n), expected);
  if (CRYPTO_memcmp(expected, body.data(), n) != 0) return fail(Alert::decryptError);
  transcript_->update(message);
  transcript_->current(th);
  const Bytes hash(th, n);

  schedule_->master();
  secrets_.clientApplication = schedule_->derive("c ap traffic", hash);
  secrets_.serverApplication = schedule_->derive("s ap traffic", hash);

  std::vector<std::uint8_t> mine;
  const std::size_t at = openMessage(mine, HandshakeType::finished);
  mine.resize(mine.size() + n);
  finishedMac(suite_->hash, secrets_.clientHandshake, hash, mine.data() + at + 3);
  closeMessage(mine, at);
  sendChangeCipherSpec();
  sendHandshake(mine);

  read_.install(*suite_, secrets_.serverApplication);
  write_.install(*suite_, secrets_.clientApplication);
  keyChange();
  step_ = Step::done;
  setEstablished();
}

}  // namespace tavan::tls
