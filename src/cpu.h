#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace tavan {

// A whole file's content, or the failure that stopped reading it ("open PATH: ..." or
// "read PATH: ...").
Result<std::string> readWhole(const std::string& path);

// The summary of a cpuinfo text, line by line without newlines: each distinct shown field once
// in the order of first occurrence, the processor count, the build line, a blank and the note.
std::vector<std::string> summaryLines(std::string_view cpuinfo);

// What cpu(path) prints: the summary of the file, or its one error line.
std::vector<std::string> cpuLines(const std::string& path);

// Prints the processor summary of /proc/cpuinfo, or of another file for tests.
void cpu(const std::string& path);
void cpu();

}  // namespace tavan
