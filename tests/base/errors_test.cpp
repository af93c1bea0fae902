#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tavan {
namespace {

TEST(Errors, TextsHaveTheOneShapeWithTheSystemMessageInLowerCase) {
  EXPECT_EQ(systemFailure("open", "/proc/cpuinfo", ENOENT).text,
            "open /proc/cpuinfo: no such file or directory");
  EXPECT_EQ(systemFailure("read", "/proc/cpuinfo", EISDIR).text,
            "read /proc/cpuinfo: is a directory");
  EXPECT_EQ(systemMessage(EACCES), "permission denied");
  EXPECT_EQ(netFailure("dial", "127.0.0.1:41234", "connect", ECONNREFUSED).text,
            "dial tcp 127.0.0.1:41234: connect: connection refused");
  EXPECT_EQ(netFailure("dial", "localhost", "invalid address").text,
            "dial tcp localhost: invalid address");
}

TEST(Errors, OnlyAStalledWaitIsMarkedStalled) {
  const Failure stalled = stalledFailure("write", "127.0.0.1:41234", 10'000'000'000);
  EXPECT_EQ(stalled.text, "write tcp 127.0.0.1:41234: timed out: no progress for 10 s");
  EXPECT_TRUE(stalled.stalled);
  EXPECT_EQ(stalledFailure("read", "127.0.0.1:1", 300'000'000).text,
            "read tcp 127.0.0.1:1: timed out: no progress for 300 ms");
  EXPECT_FALSE(netFailure("write", "127.0.0.1:1", "send", EPIPE).stalled);
  EXPECT_FALSE(systemFailure("open", "/x", ENOENT).stalled);
}

TEST(Errors, AStatusIsOkUntilItHoldsAFailure) {
  const Status fine;
  EXPECT_TRUE(fine.ok());
  EXPECT_FALSE(fine.stalled());
  const Status failed = netFailure("write", "127.0.0.1:1", "send", EPIPE);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "write tcp 127.0.0.1:1: send: broken pipe");
  const Result<int> value = 7;
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, 7);
  const Result<int> none = Failure{"x"};
  EXPECT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "x");
}

}  // namespace
}  // namespace tavan
