#include "platform/out.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/child_process.h"

namespace tavan {
namespace {

TEST(Out, PrintLineJoinsOperandsWithOneBlank) {
  const test::Outcome run = test::runInChild([] {
    printLine({"  soket açılamadı:", "listen tcp 127.0.0.1:0: socket: too many open files"});
    printLine({});
    printLine({"a", "", "b"});
    writeLine("son");
  });
  ASSERT_TRUE(run.exitedCleanly()) << run.status;
  EXPECT_EQ(
      run.out,
      "  soket açılamadı: listen tcp 127.0.0.1:0: socket: too many open files\n\na  b\nson\n");
}

TEST(Out, ClosedStandardOutputEndsTheProcessByTheSignalWithoutMessage) {
  const test::Outcome run = test::runInChild(
      [] {
        installSignalHandling();
        writeLine("first");  // nobody reads standard output
      },
      /*readOutput=*/false);
  EXPECT_EQ(run.err, "") << "nothing on stderr";
  ASSERT_TRUE(run.status >= 0 && WIFSIGNALED(run.status)) << run.status;
  EXPECT_EQ(WTERMSIG(run.status), SIGPIPE);
}

TEST(Out, SocketWhosePeerHasGoneFailsWithoutEndingTheProcess) {
  installSignalHandling();
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  close(pair[1]);
  errno = 0;
  // A plain write, without MSG_NOSIGNAL: only the ignored signal keeps the process alive.
  EXPECT_EQ(write(pair[0], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(pair[0]);
}

}  // namespace
}  // namespace tavan
