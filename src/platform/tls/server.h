#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/tls/crypto.h"
#include "platform/tls/hello.h"
#include "platform/tls/session.h"

namespace tavan::tls {

struct ServerConfig {
  const EcdsaKey* key = nullptr;          // signs every handshake
  std::vector<std::uint8_t> certificate;  // DER, the whole chain
};

// The server half: answers a ClientHello with its whole flight at once and is established
// once it has verified the client's Finished.
class ServerHandshake final : public Session {
 public:
  // The config must outlive the handshake.
  explicit ServerHandshake(const ServerConfig& config) : config_(config) {}

 private:
  void onMessage(HandshakeType type, Bytes body, Bytes message) override;
  void clientHello(Bytes body, Bytes message);
  void finished(Bytes body);

  const ServerConfig& config_;
  bool helloDone_ = false;
  std::unique_ptr<Hash> transcript_;
  std::array<std::uint8_t, maxHashSize> serverFinishedHash_{};
};

// The group the server selects from a ClientHello's lists (0 when none is in common):
// X25519MLKEM768 first, then the groups the client sent a share for, then the rest, each part
// in the server's order.
std::uint16_t chooseGroup(const ClientHello& hello);

}  // namespace tavan::tls
