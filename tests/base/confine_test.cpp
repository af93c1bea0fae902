#include "platform/confine.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavan {
namespace {

TEST(Confine, LeavesExactlyOneAllowedProcessor) {
  // In a child, so that the test process keeps its own mask.
  const pid_t pid = fork();
  if (pid == 0) {
    cpu_set_t before;
    sched_getaffinity(0, sizeof before, &before);
    if (!confineToOneProcessor().empty()) _exit(1);
    cpu_set_t after;
    sched_getaffinity(0, sizeof after, &after);
    if (CPU_COUNT(&after) != 1) _exit(2);
    CPU_AND(&after, &after, &before);
    _exit(CPU_COUNT(&after) == 1 ? 0 : 3);  // the one processor was among the allowed ones
  }
  int status;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tavan
