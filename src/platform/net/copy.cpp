#include "platform/net/copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include "platform/errors.h"
#include "platform/net/readiness.h"

namespace tavan::net {
namespace {

using detail::ConnAccess;

// A non-blocking, close-on-exec kernel pipe with a count of the bytes inside it. Both ends are
// closed when it goes, full or not.
class Pipe {
 public:
  // The capacity is asked with F_SETPIPE_SZ on the read end; a refusal keeps the default.
  static std::optional<Pipe> make(int capacity) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return std::nullopt;
    ::fcntl(fds[0], F_SETPIPE_SZ, capacity);
    return Pipe(fds[0], fds[1]);
  }
  Pipe(Pipe&& other) noexcept
      : held(other.held),
        read_(std::exchange(other.read_, -1)),
        write_(std::exchange(other.write_, -1)) {}
  Pipe& operator=(Pipe&&) = delete;
  ~Pipe() {
    if (read_ >= 0) ::close(read_);
    if (write_ >= 0) ::close(write_);
  }

  int readEnd() const { return read_; }
  int writeEnd() const { return write_; }
  std::size_t held = 0;  // spliced in and not yet out

 private:
  Pipe(int read, int write) : read_(read), write_(write) {}
  int read_, write_;
};

}  // namespace

Co<CopyResult> bufferCopy(Conn& from, Conn& to) {
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[copyBufferSize]);
  CopyResult copied;
  for (;;) {
    IoResult got = co_await from.read({buffer.get(), copyBufferSize});
    if (!got.ok()) {
      copied.status = std::move(got.status);
      break;
    }
    if (got.bytes == 0) break;
    IoResult put = co_await to.writeAll({buffer.get(), got.bytes});
    copied.bytes += static_cast<std::int64_t>(put.bytes);
    if (!put.ok()) {
      copied.status = std::move(put.status);
      break;
    }
  }
  co_return copied;
}

Co<CopyResult> spliceCopy(Conn& from, Conn& to) {
  std::optional<Pipe> pipe = Pipe::make(splicePipeSize);
  if (!pipe) co_return co_await bufferCopy(from, to);
  const int in = ConnAccess::fd(from), out = ConnAccess::fd(to);
  CopyResult copied;
  bool firstDrain = true;
  while (copied.status) {
    // Drain the socket into the pipe (which is empty here).
    const ssize_t n =
        ::splice(in, nullptr, pipe->writeEnd(), nullptr, splicePipeSize, SPLICE_F_NONBLOCK);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        copied.status = co_await detail::readable(from, "read");
        continue;
      }
      if (errno == EINVAL && firstDrain) {
        pipe.reset();  // nothing moved yet: this socket cannot be spliced
        co_return co_await bufferCopy(from, to);
      }
      copied.status = netFailure("read", from.peer(), "splice", errno);
      break;
    }
    firstDrain = false;
    if (n == 0) break;  // end of stream
    pipe->held += static_cast<std::size_t>(n);

    // Empty the pipe into the sink socket.
    while (pipe->held > 0 && copied.status) {
      const ssize_t m =
          ::splice(pipe->readEnd(), nullptr, out, nullptr, pipe->held, SPLICE_F_NONBLOCK);
      if (m < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
          copied.status = co_await detail::writable(to, "write");
        } else {
          copied.status = netFailure("write", to.peer(), "splice", errno);
        }
        continue;
      }
      pipe->held -= static_cast<std::size_t>(m);
      copied.bytes += m;
      detail::moved(static_cast<std::size_t>(m));
    }
    co_await detail::TurnEnd{};
  }
  co_return copied;  // the pipe goes with the frame, both ends closed
}

}  // namespace tavan::net
