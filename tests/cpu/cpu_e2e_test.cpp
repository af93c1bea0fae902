// The binary's processor block with /proc/cpuinfo replaced in a private mount namespace.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cpu.h"
#include "support/child_process.h"

namespace tavan {
namespace {

using Lines = std::vector<std::string>;

const std::string fixtures = TAVAN_CPU_FIXTURES;

// A shell command run in a private mount namespace: first the mount, then the binary (under the
// build's emulator for a cross build).
std::vector<std::string> inNamespace(const std::string& mount, bool thenBinary) {
  std::vector<std::string> command = {"unshare", "-m", "--propagation", "private", "sh", "-c"};
  if (!thenBinary) {
    command.push_back(mount);
    return command;
  }
  command.insert(command.end(), {mount + " && exec \"$@\"", "sh"});
  for (const std::string& part : test::programCommand(TAVAN_BINARY)) command.push_back(part);
  return command;
}

bool namespaceAllows(const std::string& mount) {
  const int status = test::runToEnd(inNamespace(mount, false)).status;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The report's lines up to and including the measurement heading; the run is ended there, since
// everything after it is measured for seconds and belongs to other tests.
Lines linesUpToMeasurementHeading(const std::vector<std::string>& argv, std::string* err) {
  const test::Outcome run =
      test::runUntilLine(argv, [](std::string_view line) { return line.rfind("ölçüm:", 0) == 0; });
  *err = run.err;
  return run.lines();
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
  EXPECT_EQ(expected[4],
            "Features           half thumb fastmult vfp edsp thumbee neon vfpv3 tls "
            "vfpv4 idiva idivt vfpd32 lpae evtstrm")
      << "the fixture is the one the unit tests know";
  EXPECT_EQ(err, "");
}

TEST(CpuBlock, WithoutProcOneErrorLineAndTheRunGoesOn) {
  const std::string mount = "mount -t tmpfs none /proc";
  if (!namespaceAllows(mount)) GTEST_SKIP() << "no private mount namespace here";
  std::string err;
  const Lines lines = linesUpToMeasurementHeading(inNamespace(mount, true), &err);
  EXPECT_EQ(lines,
            (Lines{banner, "", "işlemci: okunamadı: open /proc/cpuinfo: no such file or directory",
                   heading}));
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace tavan
