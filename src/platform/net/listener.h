#pragma once
#include <coroutine>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/conn.h"
#include "platform/result.h"
#include "platform/net/wait.h"

namespace tavan::net {

namespace detail {
struct ListenerState {
  Watched watched;
  std::string address;  // the actual local address, "127.0.0.1:PORT"
  bool closed = false;
  ~ListenerState();
  void close();
};
}  // namespace detail

// `co_await listener.accept()`: the next connection, non-blocking, close-on-exec, with
// TCP_NODELAY. Waits without bound; closing the listener ends the wait with an error.
class AcceptOp {
 public:
  bool await_ready();
  bool await_suspend(std::coroutine_handle<> h);
  Result<Conn> await_resume();

 private:
  friend class Listener;
  explicit AcceptOp(std::shared_ptr<detail::ListenerState> s) : s_(std::move(s)) {}
  static bool retry(detail::Wait& wait);
  bool attempt();

  detail::Wait wait_;
  std::shared_ptr<detail::ListenerState> s_;
  std::optional<Result<Conn>> result_;
};

// A TCP listening socket. A shared handle: copies refer to the same socket, so a task can
// wait in accept on its copy while the owner closes it. The socket is closed by close() or
// when the last copy goes.
class Listener {
 public:
  // e.g. "listen tcp 127.0.0.1:0: socket: too many open files".
  static Result<Listener> listen(std::string_view address = "127.0.0.1:0");

  // The actual local address, "127.0.0.1:PORT".
  const std::string& address() const { return s_->address; }
  AcceptOp accept() const { return AcceptOp(s_); }
  // Closes the socket for every copy and wakes a task waiting in accept with an error.
  void close() { s_->close(); }
  bool isOpen() const { return !s_->closed; }
  int fd() const { return s_->watched.fd; }

 private:
  explicit Listener(std::shared_ptr<detail::ListenerState> s) : s_(std::move(s)) {}
  std::shared_ptr<detail::ListenerState> s_;
};

}  // namespace tavan::net
