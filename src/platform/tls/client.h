#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/mlkem/mlkem768.h"
#include "platform/tls/crypto.h"
#include "platform/tls/session.h"

namespace tavan::tls {

struct ClientConfig {
  // The one certificate (DER) the client accepts from the server, byte for byte.
  std::vector<std::uint8_t> certificate;
  // The suites offered, in order.
  std::span<const std::uint16_t> suites = defaultSuites;
};

// The client half: writes its ClientHello at construction, then answers the server's flight
// with change_cipher_spec and Finished and is established once those are in the outbox.
class ClientHandshake final : public Session {
 public:
  // The config must outlive the handshake.
  explicit ClientHandshake(const ClientConfig& config);

 private:
  enum class Step {
    serverHello,
    encryptedExtensions,
    certificate,
    certificateVerify,
    finished,
    done
  };

  void onMessage(HandshakeType type, Bytes body, Bytes message) override;
  void serverHello(Bytes body, Bytes message);
  void encryptedExtensions(Bytes body, Bytes message);
  void certificate(Bytes body, Bytes message);
  void certificateVerify(Bytes body, Bytes message);
  void finished(Bytes body, Bytes message);

  const ClientConfig& config_;
  Step step_ = Step::serverHello;
  std::optional<X25519Key> x25519_;
  std::array<std::uint8_t, mlkem::encapsKeySize> encapsKey_;
  std::array<std::uint8_t, mlkem::decapsKeySize> decapsKey_;
  std::array<std::uint8_t, 32> sessionId_;
  std::vector<std::uint8_t> clientHello_;
  std::unique_ptr<Hash> transcript_;
  std::unique_ptr<KeySchedule> schedule_;
  std::array<std::uint8_t, 65> serverPoint_{};
};

}  // namespace tavan::tls
