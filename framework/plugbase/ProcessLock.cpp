/*
 * Off Windows, Acquire and Release map to a recursive mutex, so the owner may relock.
 */
#include "framework/plugbase/ProcessLock.h"

#ifndef _WIN32
ProcessLock::ProcessLock() = default;
ProcessLock::~ProcessLock() = default;
void ProcessLock::Acquire() { mutex_.lock(); }
void ProcessLock::Release() { mutex_.unlock(); }
#endif
