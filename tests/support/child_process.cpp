#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tavan::test {
namespace {

using LineTest = std::function<bool(std::string_view)>;

// Whether a line that came into out from offset scanned on satisfies isLast; if so, cuts out
// after it.
bool lastLineArrived(std::string& out, std::size_t& scanned, const LineTest& isLast) {
  for (std::size_t nl; (nl = out.find('\n', scanned)) != std::string::npos;) {
    const std::string_view line(out.data() + scanned, nl - scanned);
    scanned = nl + 1;
    if (isLast(line)) {
      out.resize(scanned);
      return true;
    }
  }
  return false;
}

// Starts child in a forked process and reads its streams until both end or, with isLast,
// until the last line has come or the child was silent for timeoutMs; the child is then killed.
Outcome run(const std::function<void()>& child, bool readOutput, const LineTest* isLast,
            int timeoutMs) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {"", "pipe failed", -1};
  if (!readOutput) {
    close(out[0]);  // before the child starts: its first write already finds no reader
    out[0] = -1;
  }
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // Only the three streams stay open, as in a child that a shell starts.
    for (int fd : {devnull, out[0], out[1], err[0], err[1]})
      if (fd > STDERR_FILENO) close(fd);
    child();
    std::fflush(nullptr);
    _exit(0);
  }
  close(out[1]);
  close(err[1]);
  Outcome result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = readOutput ? 2 : 1;
  std::size_t scanned = 0;
  bool stop = false;
  while (open > 0 && !stop) {
    const int ready = poll(fds, 2, timeoutMs);
    if (ready < 0) break;
    if (ready == 0) {
      stop = true;  // silent too long
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[4096];
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
        if (i == 0 && isLast != nullptr) stop = lastLineArrived(result.out, scanned, *isLast);
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  if (isLast != nullptr) {
    kill(pid, SIGKILL);
    if (fds[0].fd >= 0) close(fds[0].fd);
    // What it said on stderr up to its end.
    if (fds[1].fd >= 0) {
      char chunk[4096];
      for (ssize_t n; (n = read(fds[1].fd, chunk, sizeof chunk)) > 0;)
        result.err.append(chunk, static_cast<std::size_t>(n));
      close(fds[1].fd);
    }
  }
  waitpid(pid, &result.status, 0);
  return result;
}

}  // namespace

std::vector<std::string> programCommand(const std::string& path) {
  // TAVAN_EMULATOR: the emulator and its options, separated by blanks; empty for a native build.
  std::vector<std::string> command;
  const std::string emulator = TAVAN_EMULATOR;
  for (std::size_t start = 0; start < emulator.size();) {
    const std::size_t end = std::min(emulator.find(' ', start), emulator.size());
    if (end > start) command.push_back(emulator.substr(start, end - start));
    start = end + 1;
  }
  command.push_back(path);
  return command;
}

std::vector<std::string> Outcome::lines() const {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    result.push_back(out.substr(start, nl - start));
  if (start < out.size()) result.push_back(out.substr(start));
  return result;
}

void execute(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

Outcome runToEnd(const std::vector<std::string>& argv, bool readOutput) {
  return run([&] { execute(argv); }, readOutput, nullptr, -1);
}

Outcome runUntilLine(const std::vector<std::string>& argv, const LineTest& isLast, int silenceMs) {
  return run([&] { execute(argv); }, true, &isLast, silenceMs);
}

Outcome runInChild(const std::function<void()>& body, bool readOutput) {
  return run(body, readOutput, nullptr, -1);
}

}  // namespace tavan::test
