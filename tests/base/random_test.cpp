#include "platform/random.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace tavan {
namespace {

constexpr Nanos ms = 1'000'000;

// A staged system call: hands out at most 7 bytes at a time and is interrupted every other call.
long shortAndInterrupted(void* buf, std::size_t len, unsigned) {
  static int calls = 0;
  if (++calls % 2 == 0) {
    errno = EINTR;
    return -1;
  }
  const std::size_t n = len < 7 ? len : 7;
  for (std::size_t i = 0; i < n; ++i) static_cast<unsigned char*>(buf)[i] = 0xAB;
  return static_cast<long>(n);
}

long missing(void*, std::size_t, unsigned) {
  errno = ENOSYS;
  return -1;
}

long brokenFromTheStart(void*, std::size_t, unsigned) {
  errno = EIO;
  return -1;
}

// Ready at once, then fails: the system gives out in the middle of a run.
long brokenAfterTheProbe(void*, std::size_t, unsigned flags) {
  if (flags & GRND_NONBLOCK) return 1;
  errno = EIO;
  return -1;
}

long deliversNothing(void*, std::size_t, unsigned flags) { return flags & GRND_NONBLOCK ? 1 : 0; }

// A kernel whose pool becomes ready poolReadyAfter after the first blocking call: until then a
// non-blocking call says EAGAIN and a blocking call sleeps, returning EINTR if a signal's handler
// interrupts it, as the kernel's wait does.
struct StagedPool {
  static inline Nanos poolReadyAfter = 0;
  static inline Nanos firstBlockingCall = -1;
  static inline int nonBlockingCalls = 0;
  static inline int blockingCalls = 0;

  static void reset(Nanos readyAfter) {
    poolReadyAfter = readyAfter;
    firstBlockingCall = -1;
    nonBlockingCalls = blockingCalls = 0;
  }

  static long getrandom(void* buf, std::size_t len, unsigned flags) {
    if (flags & GRND_NONBLOCK) {
      ++nonBlockingCalls;
      if (firstBlockingCall < 0 || since(firstBlockingCall) < poolReadyAfter) {
        errno = EAGAIN;
        return -1;
      }
    } else {
      ++blockingCalls;
      if (firstBlockingCall < 0) firstBlockingCall = now();
      const Nanos left = poolReadyAfter - since(firstBlockingCall);
      if (left > 0) {
        const timespec pause{static_cast<time_t>(left / 1'000'000'000),
                             static_cast<long>(left % 1'000'000'000)};
        if (nanosleep(&pause, nullptr) != 0) return -1;  // EINTR
      }
    }
    std::fill_n(static_cast<unsigned char*>(buf), len, 0x5A);
    return static_cast<long>(len);
  }
};

// What the code under test wrote to stderr while it ran.
std::string stderrOf(const std::function<void()>& run) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  run();
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(capture);
  return text;
}

const std::string waitWarning =
    "tavanmetre: waiting for the kernel's random pool to be initialised\n";

// A fresh folder for staged devices.
class RandomDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/random_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string fifo(const char* name) {
    const std::string path = dir_ + "/" + name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  std::string file(const char* name) {
    const std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    std::fclose(f);
    return path;
  }

  std::string dir_;
};

TEST(Random, FillsCompletelyThroughShortReadsAndInterruptions) {
  std::vector<std::uint8_t> out(100, 0);
  RandomSource(RandomSystem{shortAndInterrupted}).fill(out);
  for (std::uint8_t b : out) EXPECT_EQ(b, 0xAB);
}

TEST(Random, SystemSourceFillsTheWholeBuffer) {
  std::array<std::uint8_t, 64> a{}, b{};
  randomFill(a);
  randomFill(b);
  EXPECT_NE(a, b);
  EXPECT_NE(a, (std::array<std::uint8_t, 64>{}));
}

TEST(Random, FailureOfTheSystemExitsWithStatus2AndOneLine) {
  struct Case {
    const char* what;
    RandomSystem system;
    std::string message;
  };
  const Case cases[] = {
      {"getrandom fails at once", {brokenFromTheStart}, "input/output error"},
      {"getrandom fails once the pool is ready", {brokenAfterTheProbe}, "input/output error"},
      {"getrandom delivers nothing", {deliversNothing}, "input/output error"},
      {"no getrandom, no pool device",
       {missing, "/nonexistent/random"},
       "open /nonexistent/random: no such file or directory"},
      {"no getrandom, no bytes device",
       {missing, "/dev/null", "/nonexistent/urandom"},
       "open /nonexistent/urandom: no such file or directory"},
      {"no getrandom, the bytes device ends",
       {missing, "/dev/null", "/dev/null"},
       "read /dev/null: end of file"},
      {"no getrandom, the bytes device cannot be read",
       {missing, "/dev/null", "/"},
       "read /: is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::Outcome ended = test::runInChild([&] {
      std::array<std::uint8_t, 16> key{};
      RandomSource(c.system).fill(key);
    });
    ASSERT_TRUE(WIFEXITED(ended.status));
    EXPECT_EQ(WEXITSTATUS(ended.status), 2);
    EXPECT_EQ(ended.err, "tavanmetre: random source failed: " + c.message + "\n");
  }
}

TEST_F(RandomDevices, WithoutGetrandomTheBytesComeWholeFromTheDevice) {
  const std::string bytes = fifo("urandom");
  std::vector<std::uint8_t> sent(140);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7 + 1);
  // The device hands the bytes out in pieces of 7, as a pipe may.
  std::thread device([&] {
    const int fd = open(bytes.c_str(), O_WRONLY);
    for (std::size_t at = 0; at < sent.size(); at += 7) {
      ASSERT_EQ(write(fd, sent.data() + at, 7), 7);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(fd);
  });
  const RandomSource source(RandomSystem{missing, "/dev/null", bytes.c_str()});
  std::vector<std::uint8_t> first(100), second(40);
  source.fill(first);
  source.fill(second);
  device.join();
  EXPECT_TRUE(std::equal(first.begin(), first.end(), sent.begin()));
  EXPECT_TRUE(std::equal(second.begin(), second.end(), sent.begin() + 100));
}

TEST_F(RandomDevices, WithoutGetrandomTheFirstFillWaitsForThePoolDevice) {
  struct Case {
    Nanos poolReadyAfter, warnAfter;
    bool warns;
  };
  for (const Case c : {Case{400 * ms, 100 * ms, true}, Case{100 * ms, 10'000 * ms, false}}) {
    SCOPED_TRACE(testing::Message() << "ready after " << c.poolReadyAfter / ms
                                    << " ms, warning after " << c.warnAfter / ms << " ms");
    // A fifo nobody has written to yet polls as not readable, as /dev/random before the pool
    // is initialised.
    const std::string pool = dir_ + "/random" + std::to_string(c.poolReadyAfter);
    ASSERT_EQ(mkfifo(pool.c_str(), 0600), 0);
    std::thread initialise([&] {
      const int fd = open(pool.c_str(), O_WRONLY);
      std::this_thread::sleep_for(std::chrono::nanoseconds(c.poolReadyAfter));
      ASSERT_EQ(write(fd, "x", 1), 1);
      close(fd);
    });
    const std::string bytes = file("urandom");
    Nanos waited = 0;
    const std::string err = stderrOf([&] {
      const Nanos start = now();
      RandomSource(RandomSystem{missing, pool.c_str(), bytes.c_str(), c.warnAfter});
      waited = since(start);
    });
    initialise.join();
    EXPECT_GE(waited, c.poolReadyAfter);
    EXPECT_EQ(err, c.warns ? waitWarning : "");
  }
}

volatile sig_atomic_t alarmsSeen = 0;
void countAlarm(int) { alarmsSeen = alarmsSeen + 1; }

TEST(Random, TheFirstFillWaitsForThePoolInABlockingCallAndPutsTheSignalStateBack) {
  struct Case {
    Nanos poolReadyAfter, warnAfter;
    bool warns;
    bool alarmBlocked;  // by the caller, before the fill
  };
  for (const Case c : {Case{400 * ms, 100 * ms, true, false}, Case{400 * ms, 100 * ms, true, true},
                       Case{50 * ms, 300 * ms, false, false}}) {
    SCOPED_TRACE(testing::Message()
                 << "ready after " << c.poolReadyAfter / ms << " ms, warning after "
                 << c.warnAfter / ms << " ms, alarm blocked " << c.alarmBlocked);
    // The caller's own handler and mask for the signal that interrupts the wait.
    struct sigaction mine {};
    mine.sa_handler = countAlarm;
    mine.sa_flags = SA_RESTART;
    sigemptyset(&mine.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGALRM, &mine, &before), 0);
    sigset_t alarm, maskBefore;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ASSERT_EQ(pthread_sigmask(c.alarmBlocked ? SIG_BLOCK : SIG_UNBLOCK, &alarm, &maskBefore), 0);
    StagedPool::reset(c.poolReadyAfter);
    alarmsSeen = 0;

    const Nanos start = now();
    Nanos waited = 0;
    const std::string err = stderrOf([&] {
      RandomSource(
          RandomSystem{StagedPool::getrandom, "/nonexistent", "/nonexistent", c.warnAfter});
      waited = since(start);
    });
    EXPECT_GE(waited, c.poolReadyAfter);
    EXPECT_EQ(StagedPool::nonBlockingCalls, 1) << "it waits in the kernel, not by polling";
    EXPECT_GE(StagedPool::blockingCalls, 1);
    EXPECT_EQ(err, c.warns ? waitWarning : "");

    // As it was: the caller's handler, its mask, and no timer left to fire later.
    struct sigaction after {};
    sigaction(SIGALRM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, countAlarm);
    EXPECT_TRUE(after.sa_flags & SA_RESTART);
    sigset_t maskAfter, pending;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
    EXPECT_EQ(sigismember(&maskAfter, SIGALRM), c.alarmBlocked ? 1 : 0);
    std::this_thread::sleep_for(std::chrono::nanoseconds(start + c.warnAfter + 1'200 * ms - now()));
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGALRM), 0);
    EXPECT_EQ(alarmsSeen, 0);

    pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
    sigaction(SIGALRM, &before, nullptr);
  }
}

}  // namespace
}  // namespace tavan
