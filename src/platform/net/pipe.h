#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace tavan::net {

// A kernel pipe for moving bytes between sockets with splice(2): non-blocking, close-on-exec,
// with a count of the bytes inside it. Both ends are closed when it goes, full or not.
class Pipe {
 public:
  // pipe2(O_NONBLOCK | O_CLOEXEC), then capacity asked with F_SETPIPE_SZ on the read end; a
  // refusal leaves the system's default. Nothing when no pipe can be made; errno tells why.
  static std::optional<Pipe> make(int capacity);

  Pipe(Pipe&& other) noexcept;
  Pipe& operator=(Pipe&&) = delete;
  Pipe(const Pipe&) = delete;
  ~Pipe();

  int readEnd() const { return read_; }
  int writeEnd() const { return write_; }
  std::size_t held = 0;  // bytes spliced in and not yet out

 private:
  Pipe(int read, int write) : read_(read), write_(write) {}
  int read_, write_;
};

}  // namespace tavan::net
