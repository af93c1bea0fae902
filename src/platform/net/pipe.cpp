#include "platform/net/pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace tavan::net {

std::optional<Pipe> Pipe::make(int capacity) {
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return std::nullopt;
  ::fcntl(fds[0], F_SETPIPE_SZ, capacity);  // a refusal keeps the default capacity
  return Pipe(fds[0], fds[1]);
}

Pipe::Pipe(Pipe&& other) noexcept
    : held(other.held),
      read_(std::exchange(other.read_, -1)),
      write_(std::exchange(other.write_, -1)) {}

Pipe::~Pipe() {
  if (read_ >= 0) ::close(read_);
  if (write_ >= 0) ::close(write_);
}

}  // namespace tavan::net
