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
struct ScaledEntry {
  ScaledFrameKey key;
  std::unique_ptr<PIX_IBitmap> bitmap;
};

struct ImageCache {
  std::mutex mutex;
  std::vector<CacheEntry> entries;
  std::vector<ScaledEntry> scaled;
};

bool SameKey(const ScaledFrameKey& a, const ScaledFrameKey& b) {
  return a.id == b.id && a.scaleMilli == b.scaleMilli && a.frame == b.frame &&
         a.phaseX == b.phaseX && a.phaseY == b.phaseY;
}

PIX_IBitmap* FirstScaled(const ImageCache& cache, const ScaledFrameKey& key) {
  for (const ScaledEntry& e : cache.scaled) {
    if (SameKey(e.key, key)) return e.bitmap.get();
  }
  return nullptr;
}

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

PIX_IBitmap* FindScaledFrame(const ScaledFrameKey& key) {
  ImageCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return FirstScaled(cache, key);
}

PIX_IBitmap* AppendScaledFrame(const ScaledFrameKey& key, PIX_IBitmap* bitmap) {
  ImageCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (PIX_IBitmap* first = FirstScaled(cache, key)) {
    delete bitmap;
    return first;
  }
  if (bitmap) cache.scaled.push_back(ScaledEntry{key, std::unique_ptr<PIX_IBitmap>(bitmap)});
  return FirstScaled(cache, key);
}

long long CachedImageBytes() {
  ImageCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  long long bytes = 0;
  for (const CacheEntry& e : cache.entries) bytes += e.bitmap->DecodedBytes();
  for (const ScaledEntry& e : cache.scaled) bytes += e.bitmap->DecodedBytes();
  return bytes;
}

PIX_IBitmap* AppendCachedImage(int id, PIX_IBitmap* bitmap) {
  ImageCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // A failed load is not kept: every editor built while an image is missing
  // would otherwise add an entry that nothing ever uses.
  if (bitmap) cache.entries.push_back(CacheEntry{id, std::unique_ptr<PIX_IBitmap>(bitmap)});
  return FirstFor(cache, id);
}
