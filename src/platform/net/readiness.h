#pragma once
#include <coroutine>
#include <string_view>

#include "platform/net/conn.h"
#include "platform/net/wait.h"
#include "platform/result.h"

// For this module's own system calls on a connection (connect, splice): its descriptor and a
// wait for readiness after EAGAIN.
namespace tavan::net::detail {

struct ConnAccess {
  static ConnState* state(Conn& conn) { return conn.s_.get(); }
  static int fd(Conn& conn) { return conn.s_ ? conn.s_->watched.fd : -1; }
};

// `co_await ReadinessOp(state, writing, op)`: ends well when the socket is (probably) ready; a
// wake-up can be early, so the caller tries again and waits again on EAGAIN. A failure names op.
class ReadinessOp {
 public:
  ReadinessOp(ConnState* s, bool writing, std::string_view op)
      : s_(s), writing_(writing), op_(op) {}
  bool await_ready() { return false; }
  bool await_suspend(std::coroutine_handle<> h);
  Status await_resume();

 private:
  Wait wait_;
  ConnState* s_;
  bool writing_;
  std::string_view op_;
};

inline ReadinessOp readable(Conn& conn, std::string_view op) {
  return ReadinessOp(ConnAccess::state(conn), false, op);
}
inline ReadinessOp writable(Conn& conn, std::string_view op) {
  return ReadinessOp(ConnAccess::state(conn), true, op);
}

}  // namespace tavan::net::detail
