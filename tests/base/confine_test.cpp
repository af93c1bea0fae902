#include "platform/confine.h"

#include <gtest/gtest.h>
#include <sched.h>

#include "support/child_process.h"

namespace tavan {
namespace {

TEST(Confine, LeavesExactlyOneAllowedProcessor) {
  // In a child, so that the test process keeps its own mask.
  struct Seen {
    bool ok;
    int allowedAfter, ofThoseBefore;
  };
  const test::ChildRun<Seen> run = test::inChild<Seen>([] {
    cpu_set_t before;
    sched_getaffinity(0, sizeof before, &before);
    const bool ok = confineToOneProcessor().ok();
    cpu_set_t after;
    sched_getaffinity(0, sizeof after, &after);
    const int allowedAfter = CPU_COUNT(&after);
    CPU_AND(&after, &after, &before);
    return Seen{ok, allowedAfter, CPU_COUNT(&after)};
  });
  ASSERT_TRUE(run.exitedCleanly()) << run.status;
  EXPECT_TRUE(run.value.ok);
  EXPECT_EQ(run.value.allowedAfter, 1);
  EXPECT_EQ(run.value.ofThoseBefore, 1) << "the one processor was among the allowed ones";
}

}  // namespace
}  // namespace tavan
