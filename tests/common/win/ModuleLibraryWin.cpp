/*
 * Loads a library from a build-machine path with separators turned into backslashes, keeps the
 * handle and frees it on destruction. Symbols are looked up only while the library is loaded.
 */
#include <windows.h>

#include "tests/common/BuildMachinePath.h"
#include "tests/common/ModuleLibrary.h"

namespace {
// LoadLibrary takes only backslashes as separators in a full path.
std::string WindowsPath(const std::string& path) {
  std::string result = BuildMachinePath(path);
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  return result;
}
}  // namespace

ModuleLibrary::ModuleLibrary(const std::string& path) {
  handle_ = reinterpret_cast<void*>(LoadLibraryA(WindowsPath(path).c_str()));
  // The message keeps GetLastError's code so a failing test can report why.
  if (!handle_) error_ = "LoadLibrary failed with error " + std::to_string(GetLastError());
}

ModuleLibrary::~ModuleLibrary() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* ModuleLibrary::Symbol(const char* name) const {
  if (!handle_) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}
