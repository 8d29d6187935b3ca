/*
 * Creates the lock on first call and returns that same lock every time.
 */
#include "framework/plugbase/ModuleCreationLock.h"

ProcessLock& ModuleCreationLock() {
  static ProcessLock lock;
  return lock;
}
