// The module handle elsewhere than on Windows: the load address of the
// shared object, found from an address inside it (win/ModuleHandleWin.cpp
// does the same with the Windows loader).
#include "framework/plugbase/ModuleHandle.h"

#include <dlfcn.h>

void* ModuleHandle() {
  Dl_info info = {};
  if (dladdr(reinterpret_cast<void*>(&ModuleHandle), &info) == 0) return nullptr;
  return info.dli_fbase;
}
