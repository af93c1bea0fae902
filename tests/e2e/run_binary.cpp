#include "run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavan::e2e {

std::vector<std::string> Outcome::lines() const {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    result.push_back(out.substr(start, nl - start));
  if (start < out.size()) result.push_back(out.substr(start));
  return result;
}

Outcome runToEnd(const std::vector<std::string>& argv, bool readOutput) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {"", "pipe failed", -1};
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  if (!readOutput) {
    close(out[0]);
    out[0] = -1;
  }
  Outcome run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = readOutput ? 2 : 1;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[4096];
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  waitpid(pid, &run.status, 0);
  return run;
}

std::vector<std::string> binaryCommand() {
#ifdef __arm__
  // The test runs under user-mode emulation; its exec goes to the host kernel, which runs the
  // emulator natively.
  return {"qemu-arm-static", TAVAN_BINARY};
#else
  return {TAVAN_BINARY};
#endif
}

}  // namespace tavan::e2e
