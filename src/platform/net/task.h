#pragma once
#include <coroutine>
#include <cstddef>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/clock.h"

namespace tavan::net {

// One thread, one epoll loop, coroutine tasks. A Co is lazy: it starts when it is awaited,
// spawned or run. Awaiting one Co from another hands control over without the loop; the loop
// resumes a task only when what it waits for is ready.

template <class T = void>
class Co;

namespace detail {

void schedule(std::coroutine_handle<> h);
void drive(std::coroutine_handle<> root);  // until root is done; a null root: until no task is left
void taskStarted();
void taskEnded();

struct PromiseBase {
  std::coroutine_handle<> continuation;  // the awaiting coroutine, if any
  bool detached = false;                 // started by spawn: frees itself at its end
  bool startingInline = false;           // the awaiter is still running the first part

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct Final {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      PromiseBase& p = h.promise();
      // Finished inside the awaiter's first resume: the awaiter goes on without suspending.
      if (p.continuation && p.startingInline) return std::noop_coroutine();
      if (p.continuation) return p.continuation;
      if (p.detached) {
        h.destroy();
        taskEnded();
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  Final final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { std::terminate(); }  // failures are values here
};

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Co<T> get_return_object() noexcept;
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct Promise<void> : PromiseBase {
  Co<void> get_return_object() noexcept;
  void return_void() noexcept {}
};

}  // namespace detail

// A coroutine task returning T; `co_await f()` from another Co runs it and yields its value.
template <class T>
class [[nodiscard]] Co {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Co(Co&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Co& operator=(Co&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  Co(const Co&) = delete;
  Co& operator=(const Co&) = delete;
  ~Co() { reset(); }

  // Runs the task at once. One that finishes without waiting hands its value straight back and
  // the caller never suspends, so a loop of such awaits runs in constant stack whether or not
  // the compiler makes the hand-over a tail call. One that waits resumes the caller when it ends.
  struct Awaiter {
    Handle h;
    bool await_ready() noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> caller) noexcept {
      auto& p = h.promise();
      p.continuation = caller;
      p.startingInline = true;
      h.resume();
      p.startingInline = false;
      return !h.done();
    }
    T await_resume() {
      if constexpr (!std::is_void_v<T>) return std::move(*h.promise().value);
    }
  };
  Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

  // For spawn and run.
  Handle handle() const noexcept { return h_; }
  Handle release() noexcept { return std::exchange(h_, {}); }

 private:
  friend struct detail::Promise<T>;
  explicit Co(Handle h) noexcept : h_(h) {}
  void reset() noexcept {
    if (h_) std::exchange(h_, {}).destroy();
  }
  Handle h_;
};

namespace detail {
template <class T>
Co<T> Promise<T>::get_return_object() noexcept {
  return Co<T>(Co<T>::Handle::from_promise(*this));
}
inline Co<void> Promise<void>::get_return_object() noexcept {
  return Co<void>(Co<void>::Handle::from_promise(*this));
}
}  // namespace detail

// Starts a task detached: it runs the next time the loop is driven, owns what it holds and
// frees itself when it ends. Nothing ever joins it.
inline void spawn(Co<void> task) {
  auto h = task.release();
  h.promise().detached = true;
  detail::taskStarted();
  detail::schedule(h);
}

// Drives the loop until task ends and returns its value. Other tasks run meanwhile, and those
// still running afterwards go on the next time the loop is driven. Not to be called from a task.
template <class T>
T run(Co<T> task) {
  detail::drive(task.handle());
  if constexpr (!std::is_void_v<T>) return std::move(*task.handle().promise().value);
}

// Drives the loop until every spawned task has ended (tests: "the tasks have drained").
// Waits for ever if a task waits in accept on a listener nobody closes.
inline void runAll() { detail::drive({}); }

// Spawned tasks that have not ended yet.
std::size_t tasksRunning();

// Every wait on a peer (connect, read, write, readiness for splice) fails after this long
// without progress; accept has no bound. 10 s unless a test shortens it.
constexpr Nanos defaultPeerTimeout = 10'000'000'000;
Nanos peerTimeout();
void setPeerTimeout(Nanos timeout);

}  // namespace tavan::net
