// The module handle on Windows: the module the loader mapped this code from,
// found from an address inside it, as dladdr does elsewhere. A plug-in
// module gets its own handle, a test or tool program the program's.
#include <windows.h>

#include "framework/plugbase/ModuleHandle.h"

void* ModuleHandle() {
  HMODULE module = nullptr;
  // No reference is taken: the code asking is inside the module, so the
  // module stays loaded while it runs.
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&ModuleHandle), &module)) {
    return nullptr;
  }
  return module;
}
