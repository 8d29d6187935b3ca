// Image lookup where images are embedded in the module as byte arrays: a
// list the embedding object fills during static initialisation.
#include <atomic>

#include "framework/graphics/ImageResource.h"

namespace {
// Constant-initialised, so registration from any object's static
// initialiser finds it ready.
std::atomic<EmbeddedImageEntry*> g_head{nullptr};
}  // namespace

void RegisterEmbeddedImage(EmbeddedImageEntry* entry) {
  entry->next = g_head.load(std::memory_order_relaxed);
  g_head.store(entry, std::memory_order_release);
}

bool FindImageResource(int id, ImageResourceData* out) {
  for (const EmbeddedImageEntry* e = g_head.load(std::memory_order_acquire); e; e = e->next) {
    if (e->id == id) {
      out->data = e->begin;
      out->size = static_cast<int>(e->end - e->begin);
      return true;
    }
  }
  return false;
}
