#include "platform/random.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/errors.h"

namespace tavan {
namespace {

long systemGetRandom(void* buf, std::size_t len, unsigned flags) {
  return getrandom(buf, len, flags);
}

void say(const std::string& line) {
  const std::string text = "tavanmetre: " + line + "\n";
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, text.data(), text.size());
}

void warnOfTheWait() { say("waiting for the kernel's random pool to be initialised"); }

[[noreturn]] void fatal(const std::string& what) {
  say("random source failed: " + what);
  std::_Exit(2);
}

void interrupt(int) {}  // there only to make the blocking call return with EINTR

// While it lives, interrupts this thread's blocking calls after `after`, and every second from
// then on until stopped, so that a wait in the kernel can be told from its length. The signal's
// handler and this thread's mask are restored when it ends. If no timer can be made, nothing
// interrupts the wait: it goes on without the warning.
class Interrupter {
 public:
  explicit Interrupter(Nanos after) {
    struct sigaction action {};
    action.sa_handler = interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    sigaction(SIGALRM, &action, &oldAction_);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarm, &oldMask_);
    // Directed at this thread: a process-wide alarm may go to a thread that is not waiting.
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = gettid();
    armed_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
    if (!armed_) return;
    if (after < 1) after = 1;  // a zero time would disarm the timer
    itimerspec schedule{};
    schedule.it_value = {static_cast<time_t>(after / 1'000'000'000),
                         static_cast<long>(after % 1'000'000'000)};
    // A tick that lands just before the call blocks is followed by another.
    schedule.it_interval = {1, 0};
    timer_settime(timer_, 0, &schedule, nullptr);
  }
  // A signal generated before the timer goes is delivered on the way out of timer_delete, while
  // the handler above is still in place.
  void stop() {
    if (armed_) timer_delete(timer_);
    armed_ = false;
  }
  ~Interrupter() {
    stop();
    pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    sigaction(SIGALRM, &oldAction_, nullptr);
  }
  Interrupter(const Interrupter&) = delete;
  Interrupter& operator=(const Interrupter&) = delete;

 private:
  struct sigaction oldAction_ {};
  sigset_t oldMask_{};
  timer_t timer_{};
  bool armed_ = false;
};

int millisecondsUntil(Nanos left) {
  const Nanos ms = (left + 999'999) / 1'000'000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

RandomSource::RandomSource(const RandomSystem& system) : system_(system) {
  std::uint8_t probe;
  for (;;) {
    if (system_.getrandom(&probe, 1, GRND_NONBLOCK) >= 0) return;
    switch (errno) {
      case EINTR:
        continue;
      case EAGAIN:
        waitForGetrandom();
        return;
      case ENOSYS:
        waitForPoolDevice();
        bytesDevice_ = open(system_.bytesDevice, O_RDONLY | O_CLOEXEC);
        if (bytesDevice_ < 0) fatal(systemFailure("open", system_.bytesDevice, errno).text);
        return;
      default:
        fatal(systemMessage(errno));
    }
  }
}

// A blocking call is what makes the kernel seed its pool without outside entropy; polling with
// GRND_NONBLOCK never does.
void RandomSource::waitForGetrandom() const {
  const Nanos start = now();
  Interrupter interrupter(system_.warnAfter);
  std::uint8_t probe;
  for (;;) {
    if (system_.getrandom(&probe, 1, 0) >= 0) return;
    if (errno != EINTR) fatal(systemMessage(errno));
    if (since(start) >= system_.warnAfter) {
      interrupter.stop();
      warnOfTheWait();
      break;
    }
  }
  for (;;) {
    if (system_.getrandom(&probe, 1, 0) >= 0) return;
    if (errno != EINTR) fatal(systemMessage(errno));
  }
}

// Before getrandom, /dev/random became readable once the pool held enough entropy; from then on
// /dev/urandom is as good as getrandom.
void RandomSource::waitForPoolDevice() const {
  const int fd = open(system_.poolDevice, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fatal(systemFailure("open", system_.poolDevice, errno).text);
  const Nanos start = now();
  bool warned = false;
  for (;;) {
    int timeout = -1;
    if (!warned) {
      const Nanos left = system_.warnAfter - since(start);
      if (left <= 0) {
        warnOfTheWait();
        warned = true;
      } else {
        timeout = millisecondsUntil(left);
      }
    }
    pollfd ready{fd, POLLIN, 0};
    const int n = poll(&ready, 1, timeout);
    if (n > 0) break;
    if (n < 0 && errno != EINTR) fatal(systemFailure("poll", system_.poolDevice, errno).text);
  }
  close(fd);
}

void RandomSource::fill(std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    std::uint8_t* at = out.data() + done;
    const std::size_t left = out.size() - done;
    const long n =
        bytesDevice_ < 0 ? system_.getrandom(at, left, 0) : ::read(bytesDevice_, at, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fatal(bytesDevice_ < 0 ? systemMessage(errno)
                             : systemFailure("read", system_.bytesDevice, errno).text);
    }
    if (n == 0)
      fatal(bytesDevice_ < 0 ? systemMessage(EIO)
                             : "read " + std::string(system_.bytesDevice) + ": end of file");
    done += static_cast<std::size_t>(n);
  }
}

void randomFill(std::span<std::uint8_t> out) {
  // Made once, by the first fill, which is the one that waits for the pool.
  static const RandomSource source(RandomSystem{systemGetRandom});
  source.fill(out);
}

}  // namespace tavan
