#include "framework/graphics/ImageCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <utility>
#include <memory>
#include <mutex>
#include <vector>

#include "pix/PIX_IBitmap.h"

namespace {
struct CacheEntry {
  int id;
  std::unique_ptr<PIX_IBitmap> bitmap;
};

struct ScaledEntry {
  ScaledFrameKey key;
  std::unique_ptr<PIX_IBitmap> bitmap;
};

struct ImageCache {
  std::mutex mutex;
  std::vector<CacheEntry> entries;
  std::vector<ScaledEntry> scaled;
  // Scale key -> editors holding it.
  std::vector<std::pair<int, int>> holds;
};

bool SameKey(const ScaledFrameKey& a, const ScaledFrameKey& b) {
  return a.id == b.id && a.scale == b.scale && a.frame == b.frame && a.phaseX == b.phaseX &&
         a.phaseY == b.phaseY;
}

PIX_IBitmap* FirstScaled(const ImageCache& cache, const ScaledFrameKey& key) {
  for (const ScaledEntry& e : cache.scaled) {
    if (SameKey(e.key, key)) return e.bitmap.get();
  }
  return nullptr;
}

// Made on first use and never destroyed by static destruction itself:
// editors of instances a host leaks past the module's unload may still draw
// from these bitmaps. FreeWithModule below frees it when none is left.
ImageCache* g_cache = nullptr;
std::atomic<int> g_holds{0};

ImageCache& Cache() {
  static ImageCache* cache = g_cache = new ImageCache;
  return *cache;
}

// Runs when the module is unloaded (dlclose, FreeLibrary) or the process
// exits. A host that loads and unloads the module again and again, as a
// plug-in scan does, would otherwise lose the cache each time. No thread is
// inside the module then unless an editor is alive, which the holds count.
struct FreeWithModule {
  ~FreeWithModule() {
    if (g_holds.load() == 0) delete g_cache;
  }
} g_freeWithModule;

PIX_IBitmap* FirstFor(const ImageCache& cache, int id) {
  for (const CacheEntry& e : cache.entries) {
    if (e.id == id) return e.bitmap.get();
  }
  return nullptr;
}
}  // namespace

ImageCacheHold::ImageCacheHold() { g_holds.fetch_add(1); }
ImageCacheHold::~ImageCacheHold() { g_holds.fetch_sub(1); }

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

int ScaleKey(double scale) {
  if (!(scale > 0.0 && scale < 1000.0)) return 0;
  return static_cast<int>(std::lround(scale * 1e6));
}

void HoldScaledFrames(int scale) {
  if (scale == 0) return;
  ImageCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  for (auto& h : cache.holds) {
    if (h.first == scale) {
      ++h.second;
      return;
    }
  }
  cache.holds.emplace_back(scale, 1);
}

void ReleaseScaledFrames(int scale) {
  if (scale == 0) return;
  ImageCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  for (std::size_t i = 0; i < cache.holds.size(); ++i) {
    if (cache.holds[i].first != scale) continue;
    if (--cache.holds[i].second > 0) return;
    cache.holds.erase(cache.holds.begin() + std::ptrdiff_t(i));
    cache.scaled.erase(
        std::remove_if(cache.scaled.begin(), cache.scaled.end(),
                       [scale](const ScaledEntry& e) { return e.key.scale == scale; }),
        cache.scaled.end());
    return;
  }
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
