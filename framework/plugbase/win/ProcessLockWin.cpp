/*
 * Keeps a Windows critical section inside the lock's own byte storage. The constructor initializes
 * it, the destructor deletes it, and Acquire and Release enter and leave it in pairs.
 */
#include "framework/plugbase/ProcessLock.h"

#include <windows.h>

namespace {
CRITICAL_SECTION* Section(unsigned char* storage) {
  return reinterpret_cast<CRITICAL_SECTION*>(storage);
}
}  // namespace

ProcessLock::ProcessLock() {
  static_assert(sizeof(CRITICAL_SECTION) <= sizeof(section_), "critical section storage too small");
  InitializeCriticalSection(Section(section_));
}
ProcessLock::~ProcessLock() { DeleteCriticalSection(Section(section_)); }
void ProcessLock::Acquire() { EnterCriticalSection(Section(section_)); }
void ProcessLock::Release() { LeaveCriticalSection(Section(section_)); }
