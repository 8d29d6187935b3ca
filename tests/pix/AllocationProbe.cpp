#include "tests/pix/AllocationProbe.h"

#include <atomic>

// On glibc a malloc defined in the executable takes the place of the C
// library's for the whole process, libpng included; it records the request
// and hands it to the C library's own allocator. Sanitizers bring their own
// malloc, which must stay in place.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TORVA_NO_ALLOCATION_PROBE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TORVA_NO_ALLOCATION_PROBE 1
#endif
#endif

namespace {
std::atomic<bool> gRecording{false};
std::atomic<std::size_t> gLargest{0};
}  // namespace

#if defined(__GLIBC__) && !defined(TORVA_NO_ALLOCATION_PROBE)
extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size) {
  if (gRecording.load(std::memory_order_relaxed)) {
    std::size_t seen = gLargest.load(std::memory_order_relaxed);
    while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {
    }
  }
  return __libc_malloc(size);
}

namespace pixtest {
bool AllocationProbeWorks() { return true; }
}  // namespace pixtest
#else
namespace pixtest {
bool AllocationProbeWorks() { return false; }
}  // namespace pixtest
#endif

namespace pixtest {

std::size_t LargestAllocationDuring(const std::function<void()>& run) {
  gLargest = 0;
  gRecording = true;
  run();
  gRecording = false;
  return gLargest;
}

}  // namespace pixtest
