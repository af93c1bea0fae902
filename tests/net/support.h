#pragma once
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <type_traits>

#include "platform/clock.h"
#include "platform/net/net.h"

namespace tavan::test {

// What a child process printed on stdout, how it ended, and the value its body returned.
template <class R>
struct ChildRun {
  std::string out;
  int status = 0;  // as waitpid reports it
  R value{};
  bool exitedCleanly() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs body in a forked child with stdout going to a pipe; its result comes back through shared
// memory. Faults that change the process (descriptor limits) stay in the child.
std::string readAll(int fd);
template <class R>
ChildRun<R> inChild(const std::function<R()>& body) {
  static_assert(std::is_trivially_copyable_v<R>);
  void* shared =
      mmap(nullptr, sizeof(R), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  int fds[2];
  ChildRun<R> run;
  if (shared == MAP_FAILED || pipe(fds) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    *static_cast<R*>(shared) = body();
    _exit(0);
  }
  close(fds[1]);
  run.out = readAll(fds[0]);
  close(fds[0]);
  waitpid(pid, &run.status, 0);
  run.value = *static_cast<R*>(shared);
  munmap(shared, sizeof(R));
  return run;
}

// Sets the soft descriptor limit so that only `room` more descriptors can be opened.
void limitDescriptors(int room);

// Descriptors open in this process.
std::set<int> openDescriptors();

// An address where nothing listens: a listener's, closed again.
std::string closedAddress();

// Both ends of one loopback connection.
struct ConnPair {
  net::Conn near, far;
};
net::Co<ConnPair> connectedPair();

// A byte stream nobody could guess the next byte of from the previous ones, so that a dropped,
// repeated or reordered piece shows: a xorshift generator's output.
class Stream {
 public:
  std::uint8_t next();

 private:
  std::uint64_t state_ = 0x9e3779b97f4a7c15ull;
  std::uint64_t word_ = 0;
  int left_ = 0;
};

// Writes total bytes of the stream in chunks of varying sizes, then closes conn; stops early
// at a failed write.
net::Co<void> writeStream(net::Conn conn, std::int64_t total);

// Reads conn to its end, checking it against the stream.
struct Checked {
  std::int64_t bytes = 0;
  std::int64_t firstMismatch = -1;
  std::string error;
};
net::Co<Checked> readStream(net::Conn& conn);

// Shortens the bound on waits for one test.
class PeerTimeout {
 public:
  explicit PeerTimeout(Nanos timeout) { net::setPeerTimeout(timeout); }
  ~PeerTimeout() { net::setPeerTimeout(net::defaultPeerTimeout); }
};

}  // namespace tavan::test
