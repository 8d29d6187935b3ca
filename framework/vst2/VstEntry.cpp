// The module's entry points: the host loads the module and calls
// VSTPluginMain (or, in old hosts, main) once per instance it wants.
#include "framework/plugbase/ModuleCreationLock.h"
#include "framework/plugbase/ModuleExport.h"
#include "framework/vst2/IFxVST.h"

// Any host thread. Creates the effect under the creation lock and returns its
// record, or null when it cannot be created. The host callback is not called
// during creation.
TORVA_MODULE_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) {
  ProcessLockGuard guard(ModuleCreationLock());
  IFxVST* plugin = nullptr;
  try {
    plugin = CreatePluginInstance(host);
    if (!plugin) return nullptr;
    plugin->FinishCreation();
  } catch (...) {
    delete plugin;
    return nullptr;
  }
  return plugin->Effect();
}

// The entry's older name. C++ reserves `main`, so the symbol is given to a
// function of another name. On x86-64 the host passes its callback as a full
// pointer in the first argument register; taking it as a 32-bit integer
// would cut the address and send the first host call astray, so the argument
// is the callback pointer itself.
TORVA_MODULE_EXPORT AEffect* VSTLegacyMain(audioMasterCallback host) __asm__("main");

extern "C" AEffect* VSTLegacyMain(audioMasterCallback host) { return VSTPluginMain(host); }
