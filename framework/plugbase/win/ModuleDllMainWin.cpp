// The attach notification of every module: the module keeps its instance
// handle for the editor's resource lookups. Compiled into each module's entry
// library (torva_add_entry_library), so each deliverable has exactly one.
#include <windows.h>

#include "framework/plugbase/ModuleHandle.h"

// Loader thread, with the loader lock held: store the handle and nothing
// else (taking locks or loading libraries here can deadlock the loader).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SetModuleHandle(instance);
  return TRUE;
}
