#include "platform/net/conn.h"

#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/net/address.h"
#include "platform/net/readiness.h"

namespace tavan::net {

using detail::Wait;

namespace {

// How a wait that did not end ready ended, as the operation's failure.
Failure endFailure(Wait::End end, std::string_view op, const detail::ConnState* s) {
  const std::string address = s ? s->peerText() : std::string("?");
  switch (end) {
    case Wait::End::timedOut:
      return stalledFailure(op, address, peerTimeout());
    case Wait::End::closed:
      return netFailure(op, address, "connection closed");
    case Wait::End::busy:
      return netFailure(op, address, "another task waits on this connection");
    case Wait::End::failed:
      return netFailure(op, address, "epoll_wait", detail::loopError());
    case Wait::End::ready:
      break;
  }
  return netFailure(op, address, "ended well");  // not reached: callers test for ready first
}

bool closed(const detail::ConnState* s) { return !s || s->watched.fd < 0; }

}  // namespace

std::string detail::ConnState::peerText() const { return formatAddress(peer); }

// Reading.

bool ReadOp::attempt() {
  for (;;) {
    const ssize_t n = ::recv(s_->watched.fd, buffer_.data(), buffer_.size(), 0);
    if (n >= 0) {
      result_.bytes = static_cast<std::size_t>(n);
      return true;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
    result_.status = netFailure("read", s_->peerText(), "recv", errno);
    return true;
  }
}

bool ReadOp::await_ready() {
  if (closed(s_)) {
    wait_.end = Wait::End::closed;
    return true;
  }
  if (!attempt()) return false;
  detail::moved(result_.bytes);
  givingWay_ = detail::turnSpent();
  return !givingWay_;
}

bool ReadOp::retry(Wait& wait) { return static_cast<ReadOp*>(wait.op)->attempt(); }

bool ReadOp::await_suspend(std::coroutine_handle<> h) {
  if (givingWay_) {
    detail::giveWay(h);
    return true;
  }
  wait_.op = this;
  wait_.retry = &ReadOp::retry;
  return detail::suspend(wait_, s_->watched, false, true, h);
}

IoResult ReadOp::await_resume() {
  if (wait_.end != Wait::End::ready) {
    result_.status = endFailure(wait_.end, "read", s_);
  } else if (wait_.handle) {
    detail::moved(result_.bytes);  // read by the loop's retry, but in this turn's name
  }
  return std::move(result_);
}

// Writing.

bool WriteOp::attempt() {
  while (result_.bytes < data_.size()) {
    const ssize_t n = ::send(s_->watched.fd, data_.data() + result_.bytes,
                             data_.size() - result_.bytes, MSG_NOSIGNAL);
    if (n >= 0) {
      result_.bytes += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
    result_.status = netFailure("write", s_->peerText(), "send", errno);
    return true;
  }
  return true;
}

bool WriteOp::await_ready() {
  if (closed(s_)) {
    wait_.end = Wait::End::closed;
    return true;
  }
  if (!attempt()) return false;
  detail::moved(result_.bytes);
  givingWay_ = detail::turnSpent();
  return !givingWay_;
}

bool WriteOp::retry(Wait& wait) {
  WriteOp& op = *static_cast<WriteOp*>(wait.op);
  const std::size_t before = op.result_.bytes;
  if (op.attempt()) return true;
  if (op.result_.bytes != before) detail::progressed(wait);
  return false;
}

bool WriteOp::await_suspend(std::coroutine_handle<> h) {
  if (givingWay_) {
    detail::giveWay(h);
    return true;
  }
  wait_.op = this;
  wait_.retry = &WriteOp::retry;
  return detail::suspend(wait_, s_->watched, true, true, h);
}

IoResult WriteOp::await_resume() {
  if (wait_.end != Wait::End::ready) {
    result_.status = endFailure(wait_.end, "write", s_);
  } else if (wait_.handle) {
    detail::moved(result_.bytes);
  }
  return std::move(result_);
}

// Readiness.

bool detail::ReadinessOp::await_suspend(std::coroutine_handle<> h) {
  if (closed(s_)) {
    wait_.end = Wait::End::closed;
    return false;
  }
  wait_.op = this;
  wait_.retry = nullptr;
  return detail::suspend(wait_, s_->watched, writing_, true, h);
}

Status detail::ReadinessOp::await_resume() {
  if (wait_.end == Wait::End::ready) return {};
  return endFailure(wait_.end, op_, s_);
}

// The connection.

Conn& Conn::operator=(Conn&& other) noexcept {
  if (this != &other) {
    close();
    s_ = std::move(other.s_);
  }
  return *this;
}

void Conn::close() {
  if (closed(s_.get())) return;
  detail::unwatch(s_->watched);
  ::close(s_->watched.fd);
  s_->watched.fd = -1;
}

std::string Conn::peer() const { return s_ ? s_->peerText() : std::string(); }

Result<Conn> Conn::adopt(int fd, const sockaddr_in& peer, std::string_view op) {
  auto s = std::make_unique<detail::ConnState>();
  s->watched.fd = fd;
  s->peer = peer;
  if (const char* failed = detail::watch(s->watched)) {
    const int err = errno;
    ::close(fd);
    return netFailure(op, formatAddress(peer), failed, err);
  }
  return Conn(std::move(s));
}

Status Conn::setNoDelay(std::string_view op) {
  const int one = 1;
  if (::setsockopt(s_->watched.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0) return {};
  return netFailure(op, peer(), "setsockopt", errno);
}

Co<Result<Conn>> dial(std::string address) {
  const std::optional<sockaddr_in> peer = parseAddress(address);
  if (!peer) co_return netFailure("dial", address, "invalid address");
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) co_return netFailure("dial", address, "socket", errno);
  Result<Conn> conn = Conn::adopt(fd, *peer, "dial");
  if (!conn) co_return std::move(conn);

  const sockaddr* to = reinterpret_cast<const sockaddr*>(&*peer);
  if (::connect(fd, to, sizeof *peer) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) {
      co_return netFailure("dial", address, "connect", errno);
    }
    // In progress: writable once it has succeeded or failed; SO_ERROR tells which.
    for (;;) {
      const Status waited = co_await detail::writable(*conn, "dial");
      if (!waited) co_return waited.failure();
      int err = 0;
      socklen_t len = sizeof err;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      if (err != 0) co_return netFailure("dial", address, "connect", err);
      sockaddr_in remote{};
      socklen_t remoteLen = sizeof remote;
      if (::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteLen) == 0) break;
      if (errno != ENOTCONN) co_return netFailure("dial", address, "getpeername", errno);
    }
  }
  const Status noDelay = conn->setNoDelay("dial");
  if (!noDelay) co_return noDelay.failure();
  co_return std::move(conn);
}

}  // namespace tavan::net
