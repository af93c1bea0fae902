#include "relay.h"

#include <memory>
#include <utility>

#include "direct.h"
#include "platform/net/copy.h"
#include "platform/net/listener.h"
#include "platform/out.h"

namespace tavan {
namespace {

net::Co<void> connectionSink(net::Conn conn) {
  co_await sinkCopy(conn);
  conn.close();
}

// Accepts until the listener is closed, one sink task per connection.
net::Co<void> sinkAcceptLoop(net::Listener listener) {
  for (;;) {
    Result<net::Conn> conn = co_await listener.accept();
    if (!conn) co_return;
    net::spawn(connectionSink(std::move(*conn)));
  }
}

// Accepts one connection, dials the sink and forwards everything to it; nothing goes back.
// How the copy ended goes to copyEnded, which relay() reads.
net::Co<void> relayTask(net::Listener listener, std::string sinkAddress,
                        std::shared_ptr<Status> copyEnded) {
  Result<net::Conn> accepted = co_await listener.accept();
  if (!accepted) co_return;
  Result<net::Conn> sink = co_await net::dial(std::move(sinkAddress));
  if (!sink) {
    accepted->close();
    co_return;
  }
  *copyEnded = (co_await net::spliceCopy(*accepted, *sink)).status;
  sink->close();
  accepted->close();
}

net::Co<Measurement> relayRun(std::string sinkAddress, Nanos duration) {
  Result<net::Listener> sinkListener = net::Listener::listen("127.0.0.1:0");
  if (!sinkListener) {
    printLine({"  soket açılamadı:", sinkListener.error()});
    co_return neutralCopy;
  }
  net::spawn(sinkAcceptLoop(*sinkListener));
  Result<net::Listener> relayListener = net::Listener::listen("127.0.0.1:0");
  if (!relayListener) {
    printLine({"  soket açılamadı:", relayListener.error()});
    sinkListener->close();
    co_return neutralCopy;
  }
  if (sinkAddress.empty()) sinkAddress = sinkListener->address();
  const auto copyEnded = std::make_shared<Status>();
  net::spawn(relayTask(*relayListener, std::move(sinkAddress), copyEnded));
  const Measurement m = co_await pump(relayListener->address(), duration);
  relayListener->close();
  sinkListener->close();
  // A sink that stopped reading stalls the relay first, which then closes the pump's
  // connection: the pump ends as if its peer had gone, and the figure is no figure.
  if (copyEnded->stalled() && !isNeutral(m)) {
    printLine({"  aktarım durdu:", copyEnded->error()});
    co_return neutralCopy;
  }
  co_return m;
}

}  // namespace

Measurement relay(Nanos duration, std::string sinkAddress) {
  return net::run(relayRun(std::move(sinkAddress), duration));
}

}  // namespace tavan
