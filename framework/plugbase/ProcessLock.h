#pragma once
#include <mutex>

// TORVA_CHECKS (the CMake option of that name, on in the native build the
// tests run and in the sanitizer builds) makes the lock know its owner and
// lets the contract checks below stop a caller that breaks them. It is the
// same for every source of one build, so the class has one layout there.
#ifdef TORVA_CHECKS
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#endif

// The recursive lock that serialises processing, host calls and parameter
// changes of one instance; also used for the module-wide creation lock.
// A critical section on Windows, a recursive mutex elsewhere. A thread that
// holds it may take it again.
class ProcessLock {
 public:
  ProcessLock();
  ~ProcessLock();
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

  void Lock() {
    Acquire();
#ifdef TORVA_CHECKS
    if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
#endif
  }
  void Unlock() {
#ifdef TORVA_CHECKS
    if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
#endif
    Release();
  }

#ifdef TORVA_CHECKS
  // Checked builds: true when the calling thread holds the lock. Only the owner
  // writes the owner, so a thread that reads its own id holds the lock.
  bool IsHeldByThisThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }
#endif

 private:
  // The platform's lock (ProcessLock.cpp, win/ProcessLockWin.cpp).
  void Acquire();
  void Release();

#ifdef TORVA_CHECKS
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // changed only by the owner
#endif
#ifdef _WIN32
  // Storage for a CRITICAL_SECTION; the Windows source checks that it fits.
  alignas(8) unsigned char section_[48];
#else
  std::recursive_mutex mutex_;
#endif
};

// Holds a ProcessLock for the lifetime of the guard.
class ProcessLockGuard {
 public:
  explicit ProcessLockGuard(ProcessLock& lock) : lock_(lock) { lock_.Lock(); }
  ~ProcessLockGuard() { lock_.Unlock(); }
  ProcessLockGuard(const ProcessLockGuard&) = delete;
  ProcessLockGuard& operator=(const ProcessLockGuard&) = delete;

 private:
  ProcessLock& lock_;
};

// A function whose comment says its caller holds `lock` states it with this;
// checked builds stop at a caller that does not, with the place on stderr;
// other builds check nothing.
#ifdef TORVA_CHECKS
[[noreturn]] inline void TorvaContractBroken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: contract broken: %s\n", file, line, what);
  std::abort();
}
#define TORVA_ASSERT_LOCK_HELD(lock)                                                     \
  ((lock).IsHeldByThisThread()                                                           \
       ? (void)0                                                                         \
       : TorvaContractBroken("the processing lock is not held by this thread", __FILE__, \
                             __LINE__))
#else
#define TORVA_ASSERT_LOCK_HELD(lock) ((void)0)
#endif
