#pragma once
#include <string>
#include <vector>

namespace tavan::e2e {

struct Outcome {
  std::string out;
  std::string err;
  int status = 0;  // as waitpid reports it
  std::vector<std::string> lines() const;
};

// Runs argv (the program's path first) to its end with stdin from /dev/null, capturing both
// streams. readOutput false closes the reading end of stdout at once.
Outcome runToEnd(const std::vector<std::string>& argv, bool readOutput = true);

// The binary under test, or under the emulator for a cross build.
std::vector<std::string> binaryCommand();

}  // namespace tavan::e2e
