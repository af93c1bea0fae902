#include "platform/out.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <string>

namespace tavan {

void installSignalHandling() {
  // Ignored process-wide: sockets and pipes report EPIPE instead. writeLine raises the signal
  // itself for standard output, with the default action restored.
  signal(SIGPIPE, SIG_IGN);
}

namespace {
[[noreturn]] void dieOfBrokenPipe() {
  signal(SIGPIPE, SIG_DFL);
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipeOnly, nullptr);
  raise(SIGPIPE);
  _exit(141);  // not reached: the default action ends the process
}
}  // namespace

void writeLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text).push_back('\n');
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0 && errno == EPIPE) dieOfBrokenPipe();
      return;
    }
  }
}

void printLine(std::initializer_list<std::string_view> operands) {
  std::string line;
  bool first = true;
  for (std::string_view op : operands) {
    if (!first) line.push_back(' ');
    line.append(op);
    first = false;
  }
  writeLine(line);
}

}  // namespace tavan
