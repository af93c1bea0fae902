#include "relay.h"

#include <fcntl.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "platform/net/errors.h"
#include "platform/net/listener.h"
#include "platform/net/pipe.h"
#include "platform/out.h"

namespace tavan {

net::Co<CopyResult> fallbackCopy(net::Conn& from, net::Conn& to) {
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[fallbackBufferSize]);
  CopyResult copied;
  for (;;) {
    net::IoResult got = co_await from.read({buffer.get(), fallbackBufferSize});
    if (!got.ok()) {
      copied.error = std::move(got.error);
      break;
    }
    if (got.bytes == 0) break;
    net::IoResult put = co_await to.writeAll({buffer.get(), got.bytes});
    copied.bytes += static_cast<std::int64_t>(put.bytes);
    if (!put.ok()) {
      copied.error = std::move(put.error);
      break;
    }
  }
  co_return copied;
}

net::Co<CopyResult> relayCopy(net::Conn& from, net::Conn& to) {
  std::optional<net::Pipe> pipe = net::Pipe::make(relayPipeSize);
  if (!pipe) co_return co_await fallbackCopy(from, to);
  CopyResult copied;
  bool firstDrain = true;
  for (;;) {
    // Drain the socket into the pipe (which is empty here).
    const ssize_t n =
        ::splice(from.fd(), nullptr, pipe->writeEnd(), nullptr, relayPipeSize, SPLICE_F_NONBLOCK);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        std::string waited = co_await from.waitReadable();
        if (!waited.empty()) {
          copied.error = std::move(waited);
          break;
        }
        continue;
      }
      if (errno == EINVAL && firstDrain) {
        pipe.reset();  // nothing moved yet: this socket cannot be spliced
        co_return co_await fallbackCopy(from, to);
      }
      copied.error = net::systemError("read", from.peer(), "splice", errno);
      break;
    }
    firstDrain = false;
    if (n == 0) break;  // end of stream
    pipe->held += static_cast<std::size_t>(n);

    // Empty the pipe into the sink socket.
    while (pipe->held > 0) {
      const ssize_t m =
          ::splice(pipe->readEnd(), nullptr, to.fd(), nullptr, pipe->held, SPLICE_F_NONBLOCK);
      if (m < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
          std::string waited = co_await to.waitWritable();
          if (!waited.empty()) {
            copied.error = std::move(waited);
            break;
          }
          continue;
        }
        copied.error = net::systemError("write", to.peer(), "splice", errno);
        break;
      }
      pipe->held -= static_cast<std::size_t>(m);
      copied.bytes += m;
    }
    if (!copied.error.empty()) break;
  }
  co_return copied;  // the pipe goes with the frame, both ends closed
}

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
net::Co<void> relayTask(net::Listener listener, std::string sinkAddress) {
  Result<net::Conn> accepted = co_await listener.accept();
  if (!accepted) co_return;
  Result<net::Conn> sink = co_await net::dial(std::move(sinkAddress));
  if (!sink) {
    accepted->close();
    co_return;
  }
  co_await relayCopy(*accepted, *sink);
  sink->close();
  accepted->close();
}

// An empty sinkAddress: the sink listener's own.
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
  net::spawn(relayTask(*relayListener, std::move(sinkAddress)));
  const Measurement m = co_await pump(relayListener->address(), duration);
  relayListener->close();
  sinkListener->close();
  co_return m;
}

}  // namespace

Measurement relay(Nanos duration) { return net::run(relayRun({}, duration)); }

Measurement relayForwardingTo(std::string sinkAddress, Nanos duration) {
  return net::run(relayRun(std::move(sinkAddress), duration));
}

}  // namespace tavan
