/*
 * Caches one ModuleLibrary per path under a mutex and never unloads it; a failed load is cached
 * too, so that path never retries.
 */
#include <map>
#include <memory>
#include <mutex>

#include "tests/common/ModuleLibrary.h"

void* KeptModuleSymbol(const std::string& path, const char* symbol) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<ModuleLibrary>> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  auto& library = loaded[path];
  if (!library) library = std::make_unique<ModuleLibrary>(path);
  return library->IsLoaded() ? library->Symbol(symbol) : nullptr;
}
