// The module's one export, clap_entry, and the plug-in factory it leads to.
#include <cstring>
#include <memory>
#include <mutex>

#include "framework/clap/ClapAbi.h"
#include "framework/clap/ClapDescriptor.h"
#include "framework/clap/IFxCLAP.h"
#include "framework/plugbase/HostCallGuard.h"
#include "framework/plugbase/ModuleCreationLock.h"
#include "framework/plugbase/ModuleExport.h"

namespace {

// init and deinit may come more than once (a host and a wrapper inside it
// both loading the module); only the first init and the last deinit count.
// The format never runs them concurrently with other module calls; the
// mutex keeps the count whole for hosts that do anyway.
std::mutex gInitMutex;
int gInitCount = 0;

bool TORVA_CLAP_API EntryInit(const char* path) {
  std::lock_guard<std::mutex> guard(gInitMutex);
  if (!path) return false;
  ++gInitCount;
  return true;
}

void TORVA_CLAP_API EntryDeinit() {
  std::lock_guard<std::mutex> guard(gInitMutex);
  if (gInitCount > 0) --gInitCount;
}

bool Initialized() {
  std::lock_guard<std::mutex> guard(gInitMutex);
  return gInitCount > 0;
}

// ---- the factory: any thread ----

uint32_t TORVA_CLAP_API PluginCount(const clap_plugin_factory*) { return Initialized() ? 1 : 0; }

const clap_plugin_descriptor* TORVA_CLAP_API PluginDescriptor(const clap_plugin_factory*,
                                                              uint32_t index) {
  if (index != 0 || !Initialized()) return nullptr;
  return GuardHostCall(static_cast<const clap_plugin_descriptor*>(nullptr),
                       [] { return &ClapPluginDescriptor(); });
}

// Exact id only, and only for a host of a compatible interface version. The
// host is kept for init; nothing is called on it here.
const clap_plugin* TORVA_CLAP_API CreatePlugin(const clap_plugin_factory*, const clap_host* host,
                                               const char* pluginId) {
  if (!host || !pluginId || !clap::VersionIsCompatible(host->clap_version)) return nullptr;
  if (!Initialized()) return nullptr;
  ProcessLockGuard guard(ModuleCreationLock());
  return GuardHostCall(static_cast<const clap_plugin*>(nullptr), [&]() -> const clap_plugin* {
    if (std::strcmp(pluginId, ClapPluginDescriptor().id) != 0) return nullptr;
    std::unique_ptr<IFxCLAP> plugin(CreatePluginInstance(host));
    if (!plugin) return nullptr;
    return plugin.release()->Plugin();
  });
}

constexpr clap_plugin_factory kFactory = {PluginCount, PluginDescriptor, CreatePlugin};

const void* TORVA_CLAP_API EntryFactory(const char* id) {
  if (!id || std::strcmp(id, clap::kPluginFactoryId) != 0 || !Initialized()) return nullptr;
  return &kFactory;
}

}  // namespace

TORVA_MODULE_EXPORT const clap_plugin_entry clap_entry = {clap::kVersion, EntryInit, EntryDeinit,
                                                          EntryFactory};
