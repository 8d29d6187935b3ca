#pragma once
#include "framework/plugbase/ProcessLock.h"

// The module's one instance-creation lock: hosts may create instances from
// several threads, and effects are constructed one at a time. Made on first
// use (thread-safe local static) and destroyed when the module unloads; each
// module has its own.
ProcessLock& ModuleCreationLock();
