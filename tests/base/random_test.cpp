#include "platform/random.h"

#include <gtest/gtest.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace tavan {
namespace {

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

long failing(void*, std::size_t, unsigned) {
  errno = ENOSYS;
  return -1;
}

TEST(Random, FillsCompletelyThroughShortReadsAndInterruptions) {
  std::vector<std::uint8_t> out(100, 0);
  randomFillWith(out, shortAndInterrupted);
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
  const test::Outcome run = test::runInChild([] {
    std::array<std::uint8_t, 16> key{};
    randomFillWith(key, failing);
  });
  const std::string& message = run.err;
  ASSERT_TRUE(run.status >= 0 && WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 2);
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_NE(message.find("function not implemented"), std::string::npos) << message;
}

}  // namespace
}  // namespace tavan
