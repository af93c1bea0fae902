// The copy measurements allocate nothing in their timed loops: the count of allocations of a
// measurement does not grow with its length.
#include <gtest/gtest.h>

#include <utility>

#include "direct.h"
#include "platform/net/task.h"
#include "relay.h"
#include "support/allocation_counter.h"

namespace tavan::test {
namespace {

long allocationsOf(Measurement (*measure)(Nanos, std::string), Nanos duration) {
  const long before = allocationCount();
  const Measurement m = measure(duration, {});
  net::runAll();
  EXPECT_GT(m.bytes, 65536);
  return allocationCount() - before;
}

TEST(CopyAllocation, AMeasurementAllocatesTheSameWhateverItsLength) {
  for (auto [name, measure] : {std::pair{"direct", &direct}, std::pair{"relay", &relay}}) {
    SCOPED_TRACE(name);
    allocationsOf(measure, 20'000'000);  // first use: the loop and its queues
    EXPECT_EQ(allocationsOf(measure, 50'000'000), allocationsOf(measure, 400'000'000));
  }
}

}  // namespace
}  // namespace tavan::test
