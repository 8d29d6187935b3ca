#pragma once
#include <mutex>

#ifndef NDEBUG
#include <atomic>
#include <cassert>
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
#ifndef NDEBUG
    if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
#endif
  }
  void Unlock() {
#ifndef NDEBUG
    if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
#endif
    Release();
  }

#ifndef NDEBUG
  // Debug builds: true when the calling thread holds the lock. Only the owner
  // writes the owner, so a thread that reads its own id holds the lock.
  bool IsHeldByThisThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }
#endif

 private:
  // The platform's lock (ProcessLock.cpp, win/ProcessLockWin.cpp).
  void Acquire();
  void Release();

#ifndef NDEBUG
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
// debug builds stop at a caller that does not, release builds check nothing.
#ifndef NDEBUG
#define TORVA_ASSERT_LOCK_HELD(lock) assert((lock).IsHeldByThisThread())
#else
#define TORVA_ASSERT_LOCK_HELD(lock) ((void)0)
#endif
