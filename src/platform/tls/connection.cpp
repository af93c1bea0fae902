#include "platform/tls/connection.h"

#include <span>

namespace tavan::tls {
namespace {

// Sends what the session has to send and feeds it what arrives until done() holds. A peer that
// stops answering ends it through the connection's bounded waits.
template <typename Done>
net::Co<bool> drive(net::Conn& conn, Session& s, std::uint8_t* buffer, Done done) {
  const std::span<std::uint8_t> space(buffer, readBufferSize);
  for (;;) {
    if (!s.outbox().empty()) {
      const net::IoResult written = co_await conn.writeAll(s.outbox());
      s.outbox().clear();
      if (!written.ok()) co_return false;
    }
    if (done()) co_return true;
    if (s.failed()) co_return false;
    const net::IoResult got = co_await conn.read(space);
    if (!got.ok() || got.endOfStream()) co_return false;
    s.receive(space.first(got.bytes));
  }
}

}  // namespace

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
  ReadBuffer buffer = makeReadBuffer();
  if (!co_await drive(*conn, s, buffer.get(), [&s] { return s.established(); })) {
    conn->close();
    co_return std::nullopt;
  }
  co_return TlsConn(std::move(*conn), std::move(session), std::move(buffer));
}

net::Co<void> serve(net::Conn conn, std::shared_ptr<const ServerConfig> config) {
  ServerHandshake s(*config);
  const ReadBuffer buffer = makeReadBuffer();
  if (co_await drive(conn, s, buffer.get(), [&s] { return s.established(); })) {
    s.close();
    co_await conn.writeAll(s.outbox());
  }
  conn.close();
}

}  // namespace tavan::tls
