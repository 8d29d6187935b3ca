// Image lookup from the module's own "PNG" resources.
#include <windows.h>

#include "framework/graphics/ImageResource.h"
#include "framework/plugbase/ModuleHandle.h"

bool FindImageResource(int id, ImageResourceData* out) {
  // The module that carries the images: the plug-in module, or a test or
  // tool program itself.
  HMODULE module = static_cast<HMODULE>(ModuleHandle());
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
