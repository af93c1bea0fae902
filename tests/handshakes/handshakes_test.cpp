// The handshake measurement, run briefly.
#include "handshakes.h"

#include <gtest/gtest.h>

namespace tavan {
namespace {

TEST(Handshakes, CountsFullHandshakesOverTheWholeDuration) {
  const Nanos duration = 300'000'000;
  const HandshakeResult r = handshakes(duration);
  EXPECT_GE(r.count, 1);
  EXPECT_GE(r.elapsed, duration);
  // The loop overran by at most one handshake: far less than the duration again.
  EXPECT_LT(r.elapsed, 2 * duration);
}

TEST(Handshakes, ASecondRunIsUnharmedByTheFirstsLeftoverTasks) {
  const HandshakeResult first = handshakes(100'000'000);
  const HandshakeResult second = handshakes(100'000'000);
  EXPECT_GE(first.count, 1);
  EXPECT_GE(second.count, 1);
}

}  // namespace
}  // namespace tavan
