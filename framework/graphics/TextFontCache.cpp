#include "framework/graphics/TextFontCache.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "pix/PIX_CachedFont.h"
#include "pix/PIX_FontFace.h"
#include "pix/PIX_TextLock.h"

namespace {

struct FontEntry {
  int size;
  int orientation;
  int style;
  char face[36];
  PIX_CachedFont* font;
};

// Append-only while editors live: styles of every editor in the module point
// into it. Emptied by ReleaseTextFonts.
struct FontCache {
  std::mutex mutex;
  std::vector<FontEntry> entries;
};

// Defined before ReleaseAtUnload below, so that it is made before and
// destroyed after it.
FontCache gCache;

FontCache& Cache() { return gCache; }

PIX_CachedFont* Lookup(const FontCache& cache, const ITextStyle& style) {
  for (const FontEntry& e : cache.entries)
    if (e.size == style.size && e.orientation == style.orientation && e.style == style.style &&
        std::strncmp(e.face, style.faceName, sizeof style.faceName) == 0)
      return e.font;
  return nullptr;
}

int CreateFontQuality(int quality) {
  switch (quality) {
    case 0: return 0;   // DEFAULT_QUALITY
    case 2: return 4;   // ANTIALIASED_QUALITY
    case 3: return 5;   // CLEARTYPE_QUALITY
    default: return 3;  // NONANTIALIASED_QUALITY
  }
}

}  // namespace

PIX_CachedFont* FindTextFontForStyle(ITextStyle& style) {
  FontCache& cache = Cache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (PIX_CachedFont* found = Lookup(cache, style)) return style.cachedFont = found;
  }
  // The face name is a fixed field that may lack its NUL.
  char face[sizeof style.faceName + 1] = {};
  std::memcpy(face, style.faceName, sizeof style.faceName);
  PIX_FontSpec spec;
  spec.height = style.size;
  spec.escapement = spec.orientation = style.orientation * 10;
  spec.weight = style.style == StyleBold ? 700 : 400;
  spec.italic = style.style == StyleItalic;
  spec.quality = CreateFontQuality(style.quality);
  spec.faceName = face;
  // Made outside the lock: creating a font is slow.
  void* gdiFont = PIX_CreateFont(spec);
  if (!gdiFont) return nullptr;
  auto* font = new PIX_CachedFont;
  font->AdoptGdiFont(gdiFont, FontOwnsGdiFont | FontGdiDrawingAllowed);

  PIX_CachedFont* first;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Another thread may have appended the same key meanwhile: its font is
    // the one every caller must share.
    first = Lookup(cache, style);
    if (!first) {
      FontEntry entry{style.size, style.orientation, style.style, {}, font};
      std::memcpy(entry.face, face, sizeof style.faceName);
      cache.entries.push_back(entry);
      return style.cachedFont = font;
    }
  }
  // Outside the cache's mutex: releasing a font takes the text lock.
  delete font;
  return style.cachedFont = first;
}

void ReleaseTextFonts() {
  std::vector<FontEntry> entries;
  {
    FontCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    entries.swap(cache.entries);
  }
  // Outside the cache's mutex: releasing a font takes the text lock.
  for (FontEntry& e : entries) delete e.font;
  PIX_ReleaseFontLibrary();
}

namespace {
// A module unloaded leaves no fonts and no font library in the host's
// process: this object's destructor runs as the module goes.
struct ReleaseAtUnload {
  ~ReleaseAtUnload() { ReleaseTextFonts(); }
} releaseAtUnload;
}  // namespace

int TextFontCacheSize() {
  FontCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return int(cache.entries.size());
}

bool DrawStyledText(PIX_IBitmap* surface, ITextStyle& style, const char* text, IRect& rect,
                    TextPass pass) {
  if (!text || !text[0]) return true;
  PIX_CachedFont* font = style.cachedFont ? style.cachedFont : FindTextFontForStyle(style);
  if (!font) return false;
  unsigned flags = style.colour.A == 255 ? TextNoClip : TextNoClip | TextAlphaFromColour;
  if (style.alignment == AlignCenter) flags |= TextCenter;
  else if (style.alignment != AlignLeft) flags |= TextRight;

  // The font is shared by every editor: its colour and its drawing stay
  // together.
  std::lock_guard<std::recursive_mutex> lock(PIX_TextLock());
  font->SetForeground(style.colour.Packed());
  if (pass == TextPass::Draw) {
    PIX_Rect r = rect;
    font->RenderText(surface, text, -1, r, flags);
    return true;
  }
  PIX_Rect box{0, 0, 0, 0};
  font->RenderText(nullptr, text, -1, box, flags | TextMeasureOnly);
  const int w = box.right, h = box.bottom;
  // The aligned edge stays; the others follow from the measured size.
  std::int64_t left = rect.left, right = std::int64_t(rect.left) + w;
  if (style.alignment == AlignCenter) {
    // The middle is taken in single precision, so very large coordinates
    // round to a float's steps.
    left = std::int64_t(float(std::int64_t(rect.left) + rect.right) * 0.5f) - w / 2;
    right = left + w;
  } else if (style.alignment != AlignLeft) {
    left = std::int64_t(rect.right) - w;
    right = rect.right;
  }
  rect = IRect{PIX_RectOfEdges(left, rect.top, right, std::int64_t(rect.top) + h)};
  return true;
}
