#pragma once
#include <xmmintrin.h>

// For the life of the scope the calling thread's SSE unit flushes subnormal
// results to zero and reads subnormal inputs as zero; the caller's mode is
// restored afterwards. Recursive filters decaying on silence otherwise reach
// subnormal numbers, which are slow on most processors and which some hosts
// refuse to receive. Every x86-64 processor has SSE2, so no check is needed.
//
// Any thread; the mode is the thread's own.
class FlushDenormalsScope {
 public:
  FlushDenormalsScope() : saved_(_mm_getcsr()) {
    _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
  }
  ~FlushDenormalsScope() { _mm_setcsr(saved_); }
  FlushDenormalsScope(const FlushDenormalsScope&) = delete;
  FlushDenormalsScope& operator=(const FlushDenormalsScope&) = delete;

 private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  unsigned saved_;
};
