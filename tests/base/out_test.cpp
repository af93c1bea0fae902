#include "platform/out.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tavan {
namespace {

// Runs body in a child whose standard output is the write end of a pipe; returns what it wrote.
template <class Body>
std::string captureChild(Body body, int* status) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    body();
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char chunk[256];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) got.append(chunk, n);
  close(fds[0]);
  waitpid(pid, status, 0);
  return got;
}

TEST(Out, PrintLineJoinsOperandsWithOneBlank) {
  int status;
  const std::string got = captureChild(
      [] {
        printLine({"  soket açılamadı:", "listen tcp 127.0.0.1:0: socket: too many open files"});
        printLine({});
        printLine({"a", "", "b"});
        writeLine("son");
      },
      &status);
  EXPECT_EQ(
      got, "  soket açılamadı: listen tcp 127.0.0.1:0: socket: too many open files\n\na  b\nson\n");
}

TEST(Out, ErrorTextHasTheSystemMessageInLowerCase) {
  EXPECT_EQ(errorText("open", "/proc/cpuinfo", ENOENT),
            "open /proc/cpuinfo: no such file or directory");
  EXPECT_EQ(errorText("read", "/proc/cpuinfo", EISDIR), "read /proc/cpuinfo: is a directory");
  EXPECT_EQ(systemMessage(EACCES), "permission denied");
}

TEST(Out, ClosedStandardOutputEndsTheProcessByTheSignalWithoutMessage) {
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    installSignalHandling();
    writeLine("first");  // the reader is gone by now
    _exit(0);
  }
  close(out[0]);  // nobody reads standard output
  close(out[1]);
  close(err[1]);
  int status;
  waitpid(pid, &status, 0);
  char buf[64];
  EXPECT_EQ(read(err[0], buf, sizeof buf), 0) << "nothing on stderr";
  close(err[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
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
