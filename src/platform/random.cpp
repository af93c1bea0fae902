#include "platform/random.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/errors.h"

namespace tavan {
namespace {

long systemGetRandom(void* buf, std::size_t len, unsigned flags) {
  return getrandom(buf, len, flags);
}

bool poolReady = false;  // once the pool has delivered, it never blocks again

void say(const std::string& line) {
  const std::string text = "tavanmetre: " + line + "\n";
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, text.data(), text.size());
}

[[noreturn]] void fatal(int err) {
  say("random source failed: " + systemMessage(err));
  std::_Exit(2);
}

// Waits for the pool without blocking in the kernel, so that a wait of 60 s can be told.
void waitForPool(GetRandomFn fn) {
  const Nanos start = now();
  bool warned = false;
  std::uint8_t probe;
  for (;;) {
    const long n = fn(&probe, 1, GRND_NONBLOCK);
    if (n >= 0) return;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) fatal(errno);
    if (!warned && since(start) >= 60'000'000'000) {
      say("waiting for the kernel's random pool to be initialised");
      warned = true;
    }
    const timespec pause{0, 50'000'000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

void randomFillWith(std::span<std::uint8_t> out, GetRandomFn fn) {
  if (!poolReady) {
    waitForPool(fn);
    poolReady = true;
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const long n = fn(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      fatal(errno);
    }
    if (n == 0) fatal(EIO);
    done += static_cast<std::size_t>(n);
  }
}

void randomFill(std::span<std::uint8_t> out) { randomFillWith(out, systemGetRandom); }

}  // namespace tavan
