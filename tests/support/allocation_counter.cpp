#include "support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The accessor and the operators share this file: a binary that asks for the count links this
// object, and with it the operators, which it would never pull from the library for themselves.
namespace {
std::atomic<long> allocations{0};
}

namespace tavan::test {

long allocationCount() { return allocations.load(std::memory_order_relaxed); }

}  // namespace tavan::test

// GCC takes the free() of memory from this operator new for a mismatch; here it is the pair's
// own malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
