#pragma once
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Running a child of the test, stdin from /dev/null, both output streams captured: another
// program, or a function of the test itself in a forked copy of it, so that faults that change
// the process (descriptor limits, a closed stdout, an exit) stay in the child.
namespace tavan::test {

struct Outcome {
  std::string out;
  std::string err;
  int status = 0;  // as waitpid reports it; -1 when the child could not be started
  std::vector<std::string> lines() const;
  bool exitedCleanly() const {
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

// The command that runs the program at path: for a cross build under the build's emulator
// with its options (CMake's CMAKE_CROSSCOMPILING_EMULATOR), otherwise the program itself. A
// test that runs under the emulator starts its children through the build machine's kernel,
// which runs only the emulator natively.
std::vector<std::string> programCommand(const std::string& path);

// Runs argv (the program's path first) to its end. readOutput false: stdout has no reader from
// the start.
Outcome runToEnd(const std::vector<std::string>& argv, bool readOutput = true);

// Runs argv until a line of its stdout satisfies isLast, then kills it: out ends with that line.
// A child that stays silent for silenceMs, or ends its stdout first, is killed where it is.
Outcome runUntilLine(const std::vector<std::string>& argv,
                     const std::function<bool(std::string_view line)>& isLast,
                     int silenceMs = 60'000);

// Runs body in a forked child, which then exits with status 0 unless body ended it otherwise.
Outcome runInChild(const std::function<void()>& body, bool readOutput = true);

// Replaces the calling (child) process with argv; exits with 127 if it cannot.
[[noreturn]] void execute(const std::vector<std::string>& argv);

// runInChild, with the value that body returned, handed back through shared memory.
template <class R>
struct ChildRun : Outcome {
  R value{};
};
template <class R>
ChildRun<R> inChild(const std::function<R()>& body) {
  static_assert(std::is_trivially_copyable_v<R>);
  ChildRun<R> run;
  void* shared =
      mmap(nullptr, sizeof(R), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    run.status = -1;
    return run;
  }
  static_cast<Outcome&>(run) = runInChild([&] { *static_cast<R*>(shared) = body(); });
  run.value = *static_cast<R*>(shared);
  munmap(shared, sizeof(R));
  return run;
}

}  // namespace tavan::test
