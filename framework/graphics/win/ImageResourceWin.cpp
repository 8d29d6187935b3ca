// Image lookup from the module's own "PNG" resources.
#include <windows.h>

#include "framework/graphics/ImageResource.h"
#include "framework/plugbase/ModuleHandle.h"

namespace {
// The module that carries the images: the plug-in module, whose attach
// notification stored its handle, or (in a test or tool program, which has
// no attach notification) the program itself.
HMODULE ImageModule() {
  if (void* handle = ModuleHandle()) return static_cast<HMODULE>(handle);
  return GetModuleHandleA(nullptr);
}
}  // namespace

bool FindImageResource(int id, ImageResourceData* out) {
  HMODULE module = ImageModule();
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
