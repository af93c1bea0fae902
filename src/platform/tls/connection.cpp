#include "platform/tls/connection.h"

#include <array>

namespace tavan::tls {
namespace {

// Sends what the session has to send and feeds it what arrives until done() holds. A peer that
// stops answering ends it through the connection's bounded waits.
template <typename Done>
net::Co<bool> drive(net::Conn& conn, Session& s, Done done) {
  std::vector<std::uint8_t> buffer(maxCiphertext + recordHeaderSize);
  for (;;) {
    if (!s.outbox().empty()) {
      const net::IoResult written = co_await conn.writeAll(s.outbox());
      s.outbox().clear();
      if (!written.ok()) co_return false;
    }
    if (done()) co_return true;
    if (s.failed()) co_return false;
    const net::IoResult got = co_await conn.read(buffer);
    if (!got.ok() || got.endOfStream()) co_return false;
    s.receive(std::span(buffer).first(got.bytes));
  }
}

}  // namespace

net::Co<bool> TlsConn::write(Bytes data) {
  if (!session_->write(data)) co_return false;
  co_return co_await drive(conn_, *session_, [] { return true; });
}

net::Co<bool> TlsConn::read() {
  co_return co_await drive(conn_, *session_, [this] {
    return !session_->received().empty() || session_->peerClosed();
  }) && !session_->received().empty();
}

net::Co<void> TlsConn::close() {
  session_->close();
  if (!session_->outbox().empty()) co_await conn_.writeAll(session_->outbox());
  session_->outbox().clear();
  conn_.close();
}

net::Co<std::optional<TlsConn>> dial(std::string address, const ClientConfig& config) {
  auto conn = co_await net::dial(address);
  if (!conn) co_return std::nullopt;
  auto session = std::make_unique<ClientHandshake>(config);
  Session& s = *session;
  if (!co_await drive(*conn, s, [&s] { return s.established(); })) {
    conn->close();
    co_return std::nullopt;
  }
  co_return TlsConn(std::move(*conn), std::move(session));
}

net::Co<bool> serve(net::Conn conn, std::shared_ptr<const ServerConfig> config) {
  ServerHandshake s(*config);
  const bool ok = co_await drive(conn, s, [&s] { return s.established(); });
  if (ok) {
    s.close();
    co_await conn.writeAll(s.outbox());
  }
  conn.close();
  co_return ok;
}

}  // namespace tavan::tls
