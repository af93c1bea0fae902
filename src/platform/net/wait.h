#pragma once
#include <coroutine>

#include "platform/clock.h"

// What the loop knows of a suspended operation; used by the awaitables of Conn and Listener.
namespace tavan::net::detail {

struct Watched;

// One suspended operation. It lives in the awaiting coroutine's frame, so waiting allocates
// nothing.
struct Wait {
  enum class End { ready, timedOut, closed, busy };

  std::coroutine_handle<> handle;
  void* op = nullptr;  // the awaitable that owns this wait, for retry
  // Called when the fd reports readiness: tries the system call again and returns true when
  // the operation is finished. Null: a plain readiness wait, finished by any event.
  bool (*retry)(Wait&) = nullptr;
  Watched* watched = nullptr;
  bool writing = false;
  End end = End::ready;
  Nanos deadline = 0;  // 0: no bound
  Wait* prev = nullptr;
  Wait* next = nullptr;
};

// An fd registered with the loop once, edge-triggered, for reading and writing at once.
struct Watched {
  int fd = -1;
  Wait* reader = nullptr;
  Wait* writer = nullptr;
};

// Registers w.fd; on failure returns the failing call's name with errno set, else null.
const char* watch(Watched& w);
// Unregisters w.fd (the caller closes it) and wakes its waiters with End::closed.
void unwatch(Watched& w);
// Suspends wait on w in the reading or writing slot, bounded by peerTimeout() or not.
// False (with End::busy) when another operation already waits in that slot.
bool suspend(Wait& wait, Watched& w, bool writing, bool bounded, std::coroutine_handle<> h);
// A retry made progress without finishing: the bound starts again.
void progressed(Wait& wait);

}  // namespace tavan::net::detail
