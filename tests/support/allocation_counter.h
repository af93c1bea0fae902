#pragma once

// Linking tavan_test_allocations replaces the global operator new and delete of the whole test
// binary with ones that count every allocation.
namespace tavan::test {

// Allocations made so far by every thread of the binary.
long allocationCount();

}  // namespace tavan::test
