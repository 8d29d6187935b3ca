#pragma once
// The largest single malloc request made while a function runs, for tests
// that must show a decoder never sized a buffer for a claim it refused.
#include <cstddef>
#include <functional>

namespace pixtest {

// False where the probe cannot see allocations (Windows, sanitizer builds,
// whose own allocators must stay in place).
bool AllocationProbeWorks();

// Bytes of the largest malloc request made on any thread while `run` ran.
std::size_t LargestAllocationDuring(const std::function<void()>& run);

}  // namespace pixtest
