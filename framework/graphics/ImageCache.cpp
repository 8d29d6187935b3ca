#include "framework/graphics/ImageCache.h"

#include <memory>
#include <mutex>
#include <vector>

#include "pix/PIX_IBitmap.h"

namespace {
struct CacheEntry {
  int id;
  std::unique_ptr<PIX_IBitmap> bitmap;
};

// Deliberately never destroyed: editors of instances a host leaks past the
// module's static destruction may still draw from these bitmaps.
struct ImageCache {
  std::mutex mutex;
  std::vector<CacheEntry> entries;
};

ImageCache& Cache() {
  static ImageCache* cache = new ImageCache;
  return *cache;
}

PIX_IBitmap* FirstFor(const ImageCache& cache, int id) {
  for (const CacheEntry& e : cache.entries) {
    if (e.id == id) return e.bitmap.get();
  }
  return nullptr;
}
}  // namespace

PIX_IBitmap* FindCachedImage(int id) {
  ImageCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return FirstFor(cache, id);
}

PIX_IBitmap* AppendCachedImage(int id, PIX_IBitmap* bitmap) {
  ImageCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.entries.push_back(CacheEntry{id, std::unique_ptr<PIX_IBitmap>(bitmap)});
  return FirstFor(cache, id);
}
