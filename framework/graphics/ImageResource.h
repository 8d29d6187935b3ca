#pragma once

// The image resources carried in this module (or test program): on Windows
// resources of type "PNG" found through the module's handle, elsewhere byte
// arrays embedded at build time, both looked up by the same numeric id. The
// data lives as long as the module and is never copied.

// The image at twice the size of resource `id` is resource id + this.
constexpr int kDoubleSizeImageIdOffset = 1000;

struct ImageResourceData {
  const void* data = nullptr;
  int size = 0;
};

// Any thread. False when the module carries no image with this id.
bool FindImageResource(int id, ImageResourceData* out);

// Where images are embedded instead of carried as system resources: one entry
// per image, registered by the effect's one-time registration
// (RegisterTorvaImages, run under std::call_once when its first editor is
// built) and never removed. A lookup on another thread meanwhile sees each
// entry whole or not at all.
struct EmbeddedImageEntry {
  int id;
  const unsigned char* begin;
  const unsigned char* end;
  EmbeddedImageEntry* next;
};
// One registering thread at a time (the caller serialises; lookups may run
// concurrently).
void RegisterEmbeddedImage(EmbeddedImageEntry* entry);
