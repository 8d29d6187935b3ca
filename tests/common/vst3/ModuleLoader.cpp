/*
 * Loads the module bundle the way each platform's hosts do and hands out its factory. Load keeps
 * the library only when the entry function also succeeds, so a failed loader stays unloaded.
 * Unload runs the exit function before freeing the library.
 */
#include "tests/common/vst3/ModuleLoader.h"

#include "tests/common/DeliverableDir.h"

// Windows hosts call InitDll/ExitDll; Linux hosts ModuleEntry(handle) and
// ModuleExit. Both find the library inside the bundle.
#ifdef _WIN32
std::string ModuleLoader::ModulePath() {
  return DeliverableDir() + "/TORVA.vst3/Contents/x86_64-win/TORVA.vst3";
}

static bool RunEntry(ModuleLibrary& library) {
  auto init = reinterpret_cast<bool(TORVA_VST3_API*)()>(library.Symbol("InitDll"));
  // On Windows a library without InitDll counts as entered; on Linux a missing ModuleEntry is a
  // failure.
  return !init || init();
}

static void RunExit(ModuleLibrary& library) {
  if (auto exit = reinterpret_cast<bool(TORVA_VST3_API*)()>(library.Symbol("ExitDll"))) exit();
}
#else
std::string ModuleLoader::ModulePath() {
  return DeliverableDir() + "/TORVA.vst3/Contents/x86_64-linux/TORVA.so";
}

static bool RunEntry(ModuleLibrary& library) {
  auto entry = reinterpret_cast<bool (*)(void*)>(library.Symbol("ModuleEntry"));
  return entry && entry(library.Handle());
}

static void RunExit(ModuleLibrary& library) {
  if (auto exit = reinterpret_cast<bool (*)()>(library.Symbol("ModuleExit"))) exit();
}
#endif

bool ModuleLoader::Load(const std::string& path) {
  auto library = std::make_unique<ModuleLibrary>(path);
  // On failure the temporary library is destroyed here instead of being kept, and its exit
  // function is never run.
  if (!library->IsLoaded() || !RunEntry(*library)) return false;
  library_ = std::move(library);
  return true;
}

void ModuleLoader::Unload() {
  if (!library_) return;
  // The exit function runs while the library is still mapped; resetting first would leave the exit
  // pointer dangling.
  RunExit(*library_);
  library_.reset();
}

bool ModuleLoader::HasExport(const char* name) const { return Symbol(name) != nullptr; }

vst3::IPluginFactory* ModuleLoader::GetFactory() {
  using GetFactoryProc = vst3::IPluginFactory*(TORVA_VST3_API*)();
  auto get = reinterpret_cast<GetFactoryProc>(Symbol("GetPluginFactory"));
  return get ? get() : nullptr;
}
