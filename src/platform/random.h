#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavan {

// Fills out completely from the kernel's secure random source (getrandom). Waits while the
// pool is not initialised, warning once on stderr after 60 s; if the system cannot deliver,
// prints one fatal line on stderr and exits with status 2. It never returns short.
void randomFill(std::span<std::uint8_t> out);

// The same, for a test: the system call is given, so its failures can be staged.
using GetRandomFn = long (*)(void* buf, std::size_t len, unsigned flags);
void randomFillWith(std::span<std::uint8_t> out, GetRandomFn fn);

}  // namespace tavan
