#include "handshakes.h"

#include <memory>
#include <string>

#include "platform/net/net.h"
#include "platform/tls/certificate.h"
#include "platform/tls/connection.h"

namespace tavan {
namespace {

constexpr Nanos hour = 3'600'000'000'000;

net::Co<void> serverHandshake(net::Conn conn, std::shared_ptr<const tls::ServerConfig> config) {
  co_await tls::serve(std::move(conn), std::move(config));
}

net::Co<void> acceptLoop(net::Listener listener, std::shared_ptr<const tls::ServerConfig> config) {
  for (;;) {
    auto conn = co_await listener.accept();
    if (!conn) co_return;
    net::spawn(serverHandshake(std::move(*conn), config));
  }
}

net::Co<HandshakeResult> measure(net::Listener listener, const tls::ClientConfig& client,
                                 Nanos duration) {
  std::int32_t count = 0;
  const TimedLoop loop(duration);
  while (loop.another()) {
    auto conn = co_await tls::dial(listener.address(), client);
    if (!conn) break;
    co_await conn->close();
    ++count;
  }
  const Nanos elapsed = loop.elapsed();
  listener.close();
  co_return HandshakeResult{count, elapsed};
}

}  // namespace

HandshakeResult handshakes(Nanos duration) {
  auto key = tls::EcdsaKey::generate();
  if (!key) return neutralHandshakes;
  const Nanos notBefore = wallClock() - hour;
  const Nanos notAfter = wallClock() + hour;
  auto certificate = tls::makeCertificate(*key, notBefore, notAfter);
  if (!certificate) return neutralHandshakes;
  // Shared by the server tasks; it lives as long as the last of them.
  const auto config =
      std::make_shared<const tls::ServerConfig>(tls::ServerConfig{std::move(*key), *certificate});

  auto listener = net::Listener::listen("127.0.0.1:0");
  if (!listener) return neutralHandshakes;
  net::spawn(acceptLoop(*listener, config));
  const tls::ClientConfig client{std::move(*certificate)};
  return net::run(measure(*listener, client, duration));
}

}  // namespace tavan
