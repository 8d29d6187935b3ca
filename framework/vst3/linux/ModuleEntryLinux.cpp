// Linux entry points: hosts call ModuleEntry with the dlopen handle right
// after loading and ModuleExit right before unloading. The module finds its
// own handle (ModuleHandle.h), so the host's is not kept.
#include "framework/plugbase/ModuleExport.h"

TORVA_MODULE_EXPORT bool ModuleEntry(void*) { return true; }

TORVA_MODULE_EXPORT bool ModuleExit() { return true; }
