#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Running a program as a child of the test, stdin from /dev/null, both output streams captured.
namespace tavan::test {

struct Outcome {
  std::string out;
  std::string err;
  int status = 0;  // as waitpid reports it; -1 when the child could not be started
  std::vector<std::string> lines() const;
};

// The command that runs the program at path: for a cross build under the build's emulator
// with its options (CMake's CMAKE_CROSSCOMPILING_EMULATOR), otherwise the program itself. A
// test that runs under the emulator starts its children through the build machine's kernel,
// which runs only the emulator natively.
std::vector<std::string> programCommand(const std::string& path);

// Runs argv (the program's path first) to its end. readOutput false closes the reading end of
// stdout at once.
Outcome runToEnd(const std::vector<std::string>& argv, bool readOutput = true);

// Runs argv until a line of its stdout satisfies isLast, then kills it: out ends with that line.
// A child that stays silent for silenceMs, or ends its stdout first, is killed where it is.
Outcome runUntilLine(const std::vector<std::string>& argv,
                     const std::function<bool(std::string_view line)>& isLast,
                     int silenceMs = 60'000);

}  // namespace tavan::test
