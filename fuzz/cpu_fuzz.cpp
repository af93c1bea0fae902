// The processor summary on arbitrary text: no crash, no sanitizer report, and the block keeps
// its shape whatever the input.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "cpu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = tavan::summaryLines(text);
  static const std::vector<std::string> empty = tavan::summaryLines("");
  // Field lines come first, each distinct, then the same fixed tail as for an empty file but for
  // the count.
  if (lines.size() < empty.size()) __builtin_trap();
  const std::size_t fields = lines.size() - empty.size();
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find('\n') != std::string::npos) __builtin_trap();
    if (i < fields && !seen.insert(lines[i]).second) __builtin_trap();
    if (i > fields && lines[i] != empty[i - fields]) __builtin_trap();
  }
  if (lines[fields].rfind("çekirdek sayısı    ", 0) != 0) __builtin_trap();
  return 0;
}
