#include "framework/plugbase/ModuleHandle.h"

#include <atomic>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace {
// Written once by the loader before any host call; atomic so that a reader
// on another thread never needs a lock.
std::atomic<void*> gModuleHandle{nullptr};

#ifndef _WIN32
// Two threads finding it at once store the same address.
void* FindLoadedObject() {
  Dl_info info = {};
  if (dladdr(reinterpret_cast<void*>(&FindLoadedObject), &info) == 0) return nullptr;
  return info.dli_fbase;
}
#endif
}  // namespace

void* ModuleHandle() {
  void* handle = gModuleHandle.load(std::memory_order_acquire);
#ifndef _WIN32
  if (!handle) {
    handle = FindLoadedObject();
    gModuleHandle.store(handle, std::memory_order_release);
  }
#endif
  return handle;
}

void SetModuleHandle(void* handle) { gModuleHandle.store(handle, std::memory_order_release); }
