// Windows entry points. The module handle the editor loads its resources
// from is found from an address when needed (ModuleHandle.h), so neither
// has anything to do.
#include "framework/plugbase/ModuleExport.h"

// Host thread, after loading the module and before the first factory call.
TORVA_MODULE_EXPORT bool InitDll() { return true; }

// Host thread, before unloading the module.
TORVA_MODULE_EXPORT bool ExitDll() { return true; }
