// Image lookup from the module's own "PNG" resources.
#include <windows.h>

#include "framework/graphics/ImageResource.h"

namespace {
// The module (DLL, or test program) this code is linked into: the one that
// carries the images. Asking by address gives the same handle the loader
// passed to the module's attach notification.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}
}  // namespace

bool FindImageResource(int id, ImageResourceData* out) {
  HMODULE module = ThisModule();
  if (!module) return false;
  HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(id & 0xFFFF), "PNG");
  if (!res) return false;
  const DWORD size = SizeofResource(module, res);
  HGLOBAL loaded = LoadResource(module, res);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data || size > 0x7FFFFFFF) return false;
  out->data = data;
  out->size = static_cast<int>(size);
  return true;
}

// Windows modules carry their images as resources; nothing registers.
void RegisterEmbeddedImage(EmbeddedImageEntry*) {}
