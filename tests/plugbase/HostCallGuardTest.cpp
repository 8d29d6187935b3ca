// The host-call error policy and the debug owner check of the processing
// lock.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "framework/plugbase/HostCallGuard.h"
#include "framework/plugbase/ProcessLock.h"

namespace {
enum Answer { kOk = 0, kNoMemory = 6, kOther = 4, kFailed = -1 };

struct GuardCase {
  const char* what;
  std::function<Answer()> body;
  Answer twoWay;  // GuardHostCall(kNoMemory, kOther, body)
  Answer oneWay;  // GuardHostCall(kFailed, body)
};

TEST(HostCallGuard, ExceptionsBecomeTheEntrysFailureAnswer) {
  const GuardCase cases[] = {
      {"returns", [] { return kOk; }, kOk, kOk},
      {"runs out of memory", []() -> Answer { throw std::bad_alloc(); }, kNoMemory, kFailed},
      {"throws something else", []() -> Answer { throw std::runtime_error("x"); }, kOther, kFailed},
      {"throws a non-exception", []() -> Answer { throw 7; }, kOther, kFailed},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GuardHostCall(kNoMemory, kOther, c.body), c.twoWay);
    EXPECT_EQ(GuardHostCall(kFailed, c.body), c.oneWay);
  }
}

TEST(HostCallGuard, EntriesWithoutAnswerStopAtTheThrow) {
  int reached = 0;
  GuardHostCall([&] {
    ++reached;
    throw std::bad_alloc();
  });
  EXPECT_EQ(reached, 1);
  GuardHostCall([&] { ++reached; });
  EXPECT_EQ(reached, 2);
}

TEST(ProcessLockOwner, KnowsWhichThreadHoldsIt) {
#ifndef TORVA_CHECKS
  GTEST_SKIP() << "the owner check exists in builds with TORVA_CHECKS only";
#else
  ProcessLock lock;
  EXPECT_FALSE(lock.IsHeldByThisThread());
  {
    ProcessLockGuard outer(lock);
    {
      ProcessLockGuard inner(lock);  // recursive: still held after the inner release
    }
    EXPECT_TRUE(lock.IsHeldByThisThread());
    bool otherSeesItHeld = true;
    std::thread other([&] { otherSeesItHeld = lock.IsHeldByThisThread(); });
    other.join();
    EXPECT_FALSE(otherSeesItHeld);
  }
  EXPECT_FALSE(lock.IsHeldByThisThread());
#endif
}
#ifdef TORVA_CHECKS
// A checked build stops a caller that does not hold the lock it must, and
// lets one through that does, on any depth.
TEST(ProcessLockOwnerDeathTest, CheckStopsACallerWithoutTheLock) {
  ProcessLock lock;
  {
    ProcessLockGuard guard(lock);
    TORVA_ASSERT_LOCK_HELD(lock);
  }
  EXPECT_DEATH(TORVA_ASSERT_LOCK_HELD(lock), "processing lock is not held");
}
#endif
}  // namespace
