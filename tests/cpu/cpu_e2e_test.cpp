// The binary's processor block with /proc/cpuinfo replaced in a private mount namespace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpu.h"

namespace tavan {
namespace {

using Lines = std::vector<std::string>;

const std::string fixtures = TAVAN_CPU_FIXTURES;

// Runs argv and returns its exit status as waitpid gives it; output discarded.
int runQuietly(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, STDIN_FILENO);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return status;
}

// A shell command run in a private mount namespace: first the mount, then the binary.
std::vector<std::string> inNamespace(const std::string& mount, bool thenBinary) {
  std::string script = mount;
  if (thenBinary) script += " && exec \"$0\"";
  return {"unshare", "-m", "--propagation", "private", "sh", "-c", script, TAVAN_BINARY};
}

bool namespaceAllows(const std::string& mount) {
  const int status = runQuietly(inNamespace(mount, false));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The report's lines up to and including the measurement heading; the run is ended there, since
// everything after it is measured for seconds and belongs to other tests.
Lines linesUpToMeasurementHeading(const std::vector<std::string>& argv, std::string* err) {
  int out[2], errPipe[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return {"(pipe failed)"};
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  close(errPipe[1]);
  std::string text;
  Lines lines;
  for (bool done = false; !done;) {
    pollfd ready{out[0], POLLIN, 0};
    if (poll(&ready, 1, 60'000) <= 0) break;  // a minute without output: give up
    char chunk[4096];
    const ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t nl; !done && (nl = text.find('\n')) != std::string::npos;) {
      lines.push_back(text.substr(0, nl));
      text.erase(0, nl + 1);
      done = lines.back().rfind("ölçüm:", 0) == 0;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(out[0]);
  char chunk[4096];
  for (ssize_t n; (n = read(errPipe[0], chunk, sizeof chunk)) > 0;)
    err->append(chunk, static_cast<std::size_t>(n));
  close(errPipe[0]);
  return lines;
}

std::string fileText(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

const std::string banner = "tavanmetre — what this device can actually push";
const std::string heading = "ölçüm: tek çekirdek, 16 KB'lik kayıtlar, her test 3s";

TEST(CpuBlock, SummarisesTheCpuinfoItFindsBetweenBannerAndHeading) {
  const std::string fixture = fixtures + "/cortex-a7-two-core.txt";
  const std::string mount = "mount --bind '" + fixture + "' /proc/cpuinfo";
  if (!namespaceAllows(mount)) GTEST_SKIP() << "no private mount namespace here";
  std::string err;
  const Lines lines = linesUpToMeasurementHeading(inNamespace(mount, true), &err);
  Lines expected = {banner, ""};
  for (const std::string& line : summaryLines(fileText(fixture))) expected.push_back(line);
  expected.push_back(heading);
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(expected[4], "Features           half thumb fastmult vfp edsp thumbee neon vfpv3 tls "
                         "vfpv4 idiva idivt vfpd32 lpae evtstrm")
      << "the fixture is the one the unit tests know";
  EXPECT_EQ(err, "");
}

TEST(CpuBlock, WithoutProcOneErrorLineAndTheRunGoesOn) {
  const std::string mount = "mount -t tmpfs none /proc";
  if (!namespaceAllows(mount)) GTEST_SKIP() << "no private mount namespace here";
  std::string err;
  const Lines lines = linesUpToMeasurementHeading(inNamespace(mount, true), &err);
  EXPECT_EQ(lines, (Lines{banner, "",
                          "işlemci: okunamadı: open /proc/cpuinfo: no such file or directory",
                          heading}));
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace tavan
