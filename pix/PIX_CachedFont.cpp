#include "pix/PIX_CachedFont.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "pix/BlendPixel.h"
#include "pix/PIX_BlendBlit.h"
#include "pix/PIX_FillRectangle.h"
#include "pix/PIX_FontFace.h"
#include "pix/PIX_TextLock.h"
#include "pix/PixelWeight.h"
#include "pix/TextDevice.h"
#include "pix/Utf8Reader.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Shared by every cached font of the module, guarded by PIX_TextLock.
struct SharedText {
  int liveFonts = 0;
  PIX_SysBitmap* glyphSurface = nullptr;  // white text on black, opaque
  PIX_SysBitmap* scratch = nullptr;       // GDI drawing for bitmaps without a device context
  PIX_CachedFont::WineCheck wine = PIX_CachedFont::WineCheck::Unknown;
};

SharedText& Shared() {
  static SharedText shared;
  return shared;
}

const pixtext::TextColours kGlyphColours{0xFFFFFFFFu, 0xFF000000u, 2};

// Value of an effect pixel in an effect font's coverage map; 255 is the glyph.
constexpr std::uint8_t kEffectCoverage = 128;

bool UnderWine() {
  SharedText& s = Shared();
  if (s.wine == PIX_CachedFont::WineCheck::Unknown)
    s.wine = pixtext::RunningUnderWine() ? PIX_CachedFont::WineCheck::Yes
                                         : PIX_CachedFont::WineCheck::No;
  return s.wine == PIX_CachedFont::WineCheck::Yes;
}

PIX_SysBitmap* GrowSurface(PIX_SysBitmap*& surface, int width, int height) {
  if (!surface) {
    surface = new PIX_SysBitmap(width, height);
  } else if (surface->Width() < width || surface->Height() < height) {
    surface->SetSize(std::max(surface->Width(), width), std::max(surface->Height(), height));
  }
  return surface->PixelData() ? surface : nullptr;
}

std::uint8_t* PixelAt(PIX_IBitmap& b, std::int64_t x, std::int64_t y) {
  const std::int64_t row = b.IsBottomUp() ? b.Height() - 1 - y : y;
  return reinterpret_cast<std::uint8_t*>(b.PixelData() + row * b.RowSpan() + x);
}

// A source pixel for the blend operations: the colour's B, G, R with alpha 255.
void SourceOf(Pixel32 colour, int* s) {
  s[0] = PIX_ChannelOf(colour, PIX_Blue);
  s[1] = PIX_ChannelOf(colour, PIX_Green);
  s[2] = PIX_ChannelOf(colour, PIX_Red);
  s[3] = 255;
}

// One pixel of text: the colour combined into d at weight k (0..256) by the
// low byte of the blend mode; BlitUseAlpha does not apply to text.
void BlendCoverage(std::uint8_t* d, const int* s, int k, int mode) {
  switch (mode & 0xFF) {
    case BlitCopy: return pixblend::CopyWeighted(d, s, k);
    case BlitAdd: return pixblend::Add(d, s, k);
    case BlitDodge: return pixblend::Dodge(d, s, k);
    case BlitMultiply: return pixblend::MultiplyAtWeight(d, s, k);
    case BlitOverlay: return pixblend::Overlay(d, s, k);
    case BlitHsvAdjust: return pixblend::HsvAdjust(d, s, k);
    default: return;
  }
}

// Half of each pixel plus its neighbours' share of the other half: an eighth
// of each of four inside the map, more of each where some are missing.
void Blur(std::vector<std::uint8_t>& map, int w, int h) {
  const std::vector<std::uint8_t> in = map;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0, n = 0;
      if (x > 0) sum += in[y * w + x - 1], ++n;
      if (x + 1 < w) sum += in[y * w + x + 1], ++n;
      if (y > 0) sum += in[(y - 1) * w + x], ++n;
      if (y + 1 < h) sum += in[(y + 1) * w + x], ++n;
      map[y * w + x] = std::uint8_t(in[y * w + x] / 2 + (n ? sum / (2 * n) : in[y * w + x] / 2));
    }
  }
}

// Effect fonts: the glyph is fully covered or not (255 / 0) and effect pixels
// take kEffectCoverage, one pixel down and right of the glyph (shadow) or on
// every uncovered pixel touching it (outline).
void MarkEffects(std::vector<std::uint8_t>& map, int w, int h, int fontFlags) {
  const std::vector<std::uint8_t> glyph = map;
  auto covered = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && glyph[y * w + x] == 255;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (glyph[y * w + x]) continue;
      const bool shadow = (fontFlags & FontShadowEffect) && covered(x - 1, y - 1);
      const bool outline =
          (fontFlags & FontOutlineEffect) &&
          (covered(x - 1, y) || covered(x + 1, y) || covered(x, y - 1) || covered(x, y + 1));
      if (shadow || outline) map[y * w + x] = kEffectCoverage;
    }
  }
}

}  // namespace

PIX_CachedFont::PIX_CachedFont() {
  Lock lock(PIX_TextLock());
  ++Shared().liveFonts;
}

PIX_CachedFont::~PIX_CachedFont() {
  Lock lock(PIX_TextLock());
  if ((mFontFlags & FontOwnsGdiFont) && mGdiFont) PIX_DeleteFont(mGdiFont);
  SharedText& s = Shared();
  if (--s.liveFonts == 0) {
    delete s.glyphSurface;
    delete s.scratch;
    s.glyphSurface = nullptr;
    s.scratch = nullptr;
  }
}

int PIX_CachedFont::LiveFontCount() {
  Lock lock(PIX_TextLock());
  return Shared().liveFonts;
}

bool PIX_CachedFont::SharedBitmapsExist() {
  Lock lock(PIX_TextLock());
  return Shared().glyphSurface || Shared().scratch;
}

void PIX_CachedFont::SetWineCheck(WineCheck check) {
  Lock lock(PIX_TextLock());
  Shared().wine = check;
}

void PIX_CachedFont::AdoptGdiFont(void* font, int fontFlags) {
  Lock lock(PIX_TextLock());
  if ((mFontFlags & FontOwnsGdiFont) && mGdiFont && mGdiFont != font) PIX_DeleteFont(mGdiFont);
  mFontFlags = fontFlags;
  mGdiFont = font;
  mLineHeight = 0;
  ClearGlyphs();
  if (!font) return;
  PIX_SysBitmap* surface = GrowSurface(Shared().glyphSurface, 256, 256);
  if (surface) mLineHeight = std::max(0, pixtext::LineHeight(surface, font));
  if (fontFlags & FontPrerenderAscii)
    for (int code = 0; code < 128; ++code) RenderIntoRecord(mDirect[code]);
}

namespace {

// The setters are plain stores, made under the text lock so that a draw on
// another thread never sees half of a change.
template <typename T>
T ExchangeLocked(T& field, T value) {
  Lock lock(PIX_TextLock());
  std::swap(field, value);
  return value;
}

}  // namespace

Pixel32 PIX_CachedFont::SetForeground(Pixel32 colour) {
  return ExchangeLocked(mForeground, colour);
}
Pixel32 PIX_CachedFont::SetBackground(Pixel32 colour) {
  return ExchangeLocked(mBackground, colour);
}
Pixel32 PIX_CachedFont::SetEffectColour(Pixel32 colour) {
  return ExchangeLocked(mEffectColour, colour);
}
int PIX_CachedFont::SetBackgroundMode(int mode) { return ExchangeLocked(mBackgroundMode, mode); }

void PIX_CachedFont::SetBlending(int blendMode, float alpha) {
  Lock lock(PIX_TextLock());
  mBlendMode = blendMode;
  mBlendAlpha = alpha;
}

void PIX_CachedFont::ClearGlyphs() {
  for (int code = 0; code < 128; ++code) {
    mDirect[code] = GlyphRecord{};
    mDirect[code].codePoint = code;
  }
  mGlyphs.clear();
  mCoverage.clear();
}

int PIX_CachedFont::Margin() const { return (mLineHeight >= 16 ? mLineHeight / 16 : 0) + 2; }

GlyphRecord* PIX_CachedFont::RecordSlot(int code, bool create) {
  if (code >= 0 && code < 128) return &mDirect[code];
  if (code < 0 || code > 0xFFFF) return nullptr;
  auto it = std::lower_bound(mGlyphs.begin(), mGlyphs.end(), code,
                             [](const GlyphRecord& g, int c) { return g.codePoint < c; });
  if (it != mGlyphs.end() && it->codePoint == code) return &*it;
  if (!create) return nullptr;
  GlyphRecord fresh;
  fresh.codePoint = code;
  return &*mGlyphs.insert(it, fresh);
}

const GlyphRecord* PIX_CachedFont::FindGlyph(int code) const {
  Lock lock(PIX_TextLock());
  const GlyphRecord* g = const_cast<PIX_CachedFont*>(this)->RecordSlot(code, false);
  return g && g->coverageOffset != 0 ? g : nullptr;
}

// A font set up with FontPrerenderAscii rendered 0..127 then and adds nothing.
const GlyphRecord* PIX_CachedFont::GlyphFor(int code) {
  GlyphRecord* g = RecordSlot(code, !(mFontFlags & FontPrerenderAscii));
  if (!g) return nullptr;
  if (g->coverageOffset == 0) {
    if (mFontFlags & FontPrerenderAscii) return nullptr;
    RenderIntoRecord(*g);
  }
  return g;
}

void PIX_CachedFont::RenderIntoRecord(GlyphRecord& record) {
  record.coverageOffset = GlyphRecord::kGlyphEmpty;
  record.width = record.height = record.advance = record.xOffset = 0;
  if (!mGdiFont || mLineHeight >= 1024) return;
  const int side = 2 * std::max(mLineHeight, 1) + 8;
  PIX_SysBitmap* surface = GrowSurface(Shared().glyphSurface, side, side);
  if (!surface) return;

  const int m = Margin();
  const char16_t ch = char16_t(record.codePoint);
  PIX_Rect box;
  pixtext::DrawWide(surface, mGdiFont, &ch, 1, box, TextMeasureOnly | TextNoPrefix | TextSingleLine,
                    kGlyphColours);
  const std::int64_t w = box.Width(), h = box.Height();
  // GDI's empty box: remembered, never rendered again.
  if (w <= 0 || h <= 0) return;
  // A glyph wider or taller than the surface keeps the part that fits.
  const PIX_Rect area = PIX_ClipRect(PIX_RectAt(0, 0, w + 2 * m, h), PIX_BoundsOf(*surface));
  const int areaW = int(area.Width()), areaH = int(area.Height());
  PIX_FillRectangle(surface, 0, 0, areaW, areaH, 0xFF000000u, 1.0f, BlitCopy);
  PIX_Rect at = PIX_RectAt(m, 0, w, h);
  pixtext::DrawWide(surface, mGdiFont, &ch, 1, at, TextNoPrefix | TextSingleLine | TextNoClip,
                    kGlyphColours);

  std::vector<std::uint8_t> map(std::size_t(areaW) * areaH);
  for (int y = 0; y < areaH; ++y)
    for (int x = 0; x < areaW; ++x) map[y * areaW + x] = PixelAt(*surface, x, y)[PIX_Red];
  if (mFontFlags & FontBlur) Blur(map, areaW, areaH);
  if (mFontFlags & FontInvert)
    for (auto& c : map) c = std::uint8_t(255 - c);
  const bool twoLevels = mFontFlags & (FontMonochrome | FontShadowEffect | FontOutlineEffect);
  if (twoLevels)
    for (auto& c : map) c = c >= 128 ? 255 : 0;
  if (mFontFlags & (FontShadowEffect | FontOutlineEffect))
    MarkEffects(map, areaW, areaH, mFontFlags);

  // Trim empty columns on both sides; a glyph with no ink keeps its advance.
  int first = areaW, last = -1;
  for (int x = 0; x < areaW; ++x)
    for (int y = 0; y < areaH; ++y)
      if (map[y * areaW + x]) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  record.advance = PIX_SaturateInt(w);
  const int cols = last >= first ? last - first + 1 : 0;
  if (mCoverage.size() + std::size_t(cols) * areaH >= std::size_t(INT_MAX)) return;
  record.xOffset = cols ? m - first : 0;
  record.coverageOffset = int(mCoverage.size()) + 1;
  const bool vertical = mFontFlags & FontVertical;
  const bool reversed = vertical && (mFontFlags & FontReversed);
  record.width = vertical ? areaH : cols;
  record.height = vertical ? cols : areaH;
  const std::size_t base = mCoverage.size();
  mCoverage.resize(base + std::size_t(cols) * areaH);
  std::uint8_t* out = mCoverage.data() + base;
  // Upright column u, row v. Turned clockwise the glyph's top faces right;
  // anticlockwise (reversed) it faces left and the map is read bottom to top.
  for (int v = 0; v < areaH; ++v) {
    for (int u = 0; u < cols; ++u) {
      const std::uint8_t c = map[v * areaW + first + u];
      if (!vertical) out[v * cols + u] = c;
      else if (!reversed) out[u * areaH + (areaH - 1 - v)] = c;
      else out[(cols - 1 - u) * areaH + v] = c;
    }
  }
}

bool PIX_CachedFont::RenderGlyph(PIX_IBitmap* bitmap, int code, int x, int y,
                                 const PIX_Rect& clip) {
  Lock lock(PIX_TextLock());
  const GlyphRecord* g = const_cast<const PIX_CachedFont*>(this)->FindGlyph(code);
  if (!g) return false;
  DrawGlyph(bitmap, *g, x, y, clip, mBlendAlpha);
  return true;
}

bool PIX_CachedFont::DrawGlyph(PIX_IBitmap* bitmap, const GlyphRecord& g, int x, int y,
                               const PIX_Rect& clip, float alpha) {
  if (!bitmap || !bitmap->PixelData() || g.coverageOffset <= 0 || g.width <= 0 || g.height <= 0)
    return false;
  // The glyph's corner in 64 bits: a pen near the int limits puts it past them.
  std::int64_t gx = x, gy = y;
  if (!(mFontFlags & FontVertical)) gx -= g.xOffset;
  else if (!(mFontFlags & FontReversed)) gy -= g.xOffset;
  else gy += g.xOffset - g.height;
  const PIX_Rect vis = PIX_ClipRect(PIX_ClipRect(PIX_RectAt(gx, gy, g.width, g.height), clip),
                                    PIX_BoundsOf(*bitmap));
  if (vis.HasNoArea()) return false;

  if (mBackgroundMode == 2)
    PIX_FillRectangle(bitmap, vis.left, vis.top, int(vis.Width()), int(vis.Height()), mBackground,
                      mBlendAlpha, mBlendMode & ~BlitUseAlpha);
  const int iw = pixblend::IntWeight(alpha, 256);
  if (iw <= 0) return true;
  int text[4], effect[4];
  SourceOf(mForeground, text);
  SourceOf(mEffectColour, effect);
  const bool effects = mFontFlags & (FontShadowEffect | FontOutlineEffect);
  const bool twoLevels = effects || (mFontFlags & FontMonochrome);
  const bool plainStore = alpha == 1.0f && (mBlendMode & 0xFF) == BlitCopy;
  const std::uint8_t* store = mCoverage.data() + (g.coverageOffset - 1);
  for (std::int64_t py = vis.top; py < vis.bottom; ++py) {
    const std::uint8_t* cov = store + (py - gy) * g.width + (vis.left - gx);
    std::uint8_t* d = PixelAt(*bitmap, 0, py);
    for (std::int64_t px = vis.left; px < vis.right; ++px) {
      const int c = *cov++;
      if (c == 0) continue;
      std::uint8_t* p = d + 4 * px;
      if (twoLevels) {
        const bool isEffect = effects && c != 255;
        if (plainStore) {
          const Pixel32 colour = isEffect ? mEffectColour : mForeground;
          std::memcpy(p, &colour, 4);
        } else {
          BlendCoverage(p, isEffect ? effect : text, iw, mBlendMode);
        }
        continue;
      }
      const int k = iw == 256 ? c + 1 : std::min(pixblend::Div256(c * iw), 256);
      BlendCoverage(p, text, k, mBlendMode);
    }
  }
  return true;
}

bool PIX_CachedFont::UseGdiPath(unsigned flags, bool forcedCache) const {
  if (!mGdiFont) return false;
  // Glyphs this large are not cached.
  if (mLineHeight >= 256) return true;
  return (mFontFlags & FontGdiDrawingAllowed) && !forcedCache && !(flags & TextAlphaFromColour) &&
         !(mFontFlags & FontCacheOnlyFlags) && !UnderWine();
}

int PIX_CachedFont::RenderText(PIX_IBitmap* bitmap, const char* text, int length, PIX_Rect& rect,
                               unsigned drawFlags) {
  Lock lock(PIX_TextLock());
  if (!bitmap && !(drawFlags & TextMeasureOnly)) return 0;
  // Without a font nothing can be measured; no glyph is marked empty for it.
  if (!text || !mGdiFont) return 0;
  if (length < 0) length = int(std::min<std::size_t>(std::strlen(text), INT_MAX));
  const bool forced = drawFlags & TextForceGlyphCache;
  drawFlags &= ~unsigned(TextForceGlyphCache);
  if (UseGdiPath(drawFlags, forced)) return RenderWithGdi(bitmap, text, length, rect, drawFlags);
  return RenderWithCache(bitmap, text, length, rect, drawFlags);
}

int PIX_CachedFont::DrawWithGdi(PIX_IBitmap* target, const char* text, int length, PIX_Rect& rect,
                                unsigned format) {
  const pixtext::TextColours colours{mForeground, mBackground, mBackgroundMode};
  bool multiByte = false;
  for (Utf8Reader r(text, length); !r.AtEnd() && !multiByte;) r.Next(multiByte);
  if (!multiByte) return pixtext::DrawBytes(target, mGdiFont, text, length, rect, format, colours);

  char16_t local[1024];
  std::vector<char16_t> heap;
  int units = pixtext::Utf8ToWide(text, length, nullptr, 0);
  const bool strict = units > 0;
  // Text that also holds invalid bytes is converted the way the glyph cache
  // reads it, rather than not drawn at all.
  if (!strict) {
    units = 0;
    for (Utf8Reader r(text, length); !r.AtEnd(); r.Next()) ++units;
  }
  char16_t* wide = local;
  if (units >= 1000) {
    heap.resize(units);
    wide = heap.data();
  }
  if (strict) {
    pixtext::Utf8ToWide(text, length, wide, units);
  } else {
    int i = 0;
    for (Utf8Reader r(text, length); !r.AtEnd();) wide[i++] = char16_t(r.Next());
  }
  return pixtext::DrawWide(target, mGdiFont, wide, units, rect, format, colours);
}

int PIX_CachedFont::RenderWithGdi(PIX_IBitmap* bitmap, const char* text, int length, PIX_Rect& rect,
                                  unsigned flags) {
  flags &= ~unsigned(TextAlphaFromColour);
  // DrawText centres or bottom-aligns only single-line text; other text
  // would stay at the top, unlike on every other path, so it is placed by
  // the scratch path below.
  const bool gdiPlaces = !(flags & (TextVCenter | TextBottom)) || (flags & TextSingleLine);
  if (bitmap && bitmap->DeviceContext() && gdiPlaces)
    return DrawWithGdi(bitmap, text, length, rect, flags | TextNoPrefix);

  // No device context: measure, draw into the scratch bitmap over a copy of
  // the destination, and copy the area back at the blend alpha.
  PIX_SysBitmap* glyphSurface = Shared().glyphSurface;
  PIX_Rect box = rect;
  const int height =
      DrawWithGdi(glyphSurface, text, length, box, flags | TextMeasureOnly | TextNoPrefix);
  const std::int64_t w = box.Width(), h = box.Height();
  if (flags & TextMeasureOnly) {
    rect = PIX_RectAt(rect.left, rect.top, w, h);
    return height;
  }
  std::int64_t left = rect.left, top = rect.top;
  if (flags & TextCenter) left = (std::int64_t(rect.left) + rect.right - w) / 2;
  else if (flags & TextRight) left = rect.right - w;
  if (flags & TextVCenter) top = (std::int64_t(rect.top) + rect.bottom - h) / 2;
  else if (flags & TextBottom) top = rect.bottom - h;
  // Room on both sides for glyphs that overhang their cells (the first on
  // the left, the last on the right, as italics do).
  PIX_Rect area =
      PIX_ClipRect(PIX_RectAt(left - Margin(), top, w + 2 * Margin(), h), PIX_BoundsOf(*bitmap));
  if (!(flags & TextNoClip)) area = PIX_ClipRect(area, rect);
  if (area.HasNoArea()) return height;
  const int aw = int(area.Width()), ah = int(area.Height());
  PIX_SysBitmap* scratch = GrowSurface(Shared().scratch, std::max(aw, 4), std::max(ah, 4));
  if (!scratch) return 0;
  const PIX_Rect src = area;
  PIX_BlendBlit(scratch, bitmap, 0, 0, &src, 1.0f, BlitCopy);
  PIX_Rect at = PIX_RectAt(left - area.left, top - area.top, w, h);
  const unsigned format = (flags & ~unsigned(TextAlignmentFlags | TextMeasureOnly)) | TextNoPrefix |
                          TextNoClip;
  DrawWithGdi(scratch, text, length, at, format);
  const PIX_Rect back{0, 0, aw, ah};
  PIX_BlendBlit(bitmap, scratch, src.left, src.top, &back, mBlendAlpha, BlitCopy);
  return height;
}

// Walks the glyphs of the text: fn(glyph, along, line) with the pen's
// distance along the line and the line's number.
template <typename Fn>
void PIX_CachedFont::ForEachGlyph(const char* text, int length, unsigned flags, Fn&& fn) {
  int along = 0, line = 0;
  for (Utf8Reader r(text, length); !r.AtEnd();) {
    int code = r.Next();
    if (code == '\r') continue;
    if (code == '\n') {
      if (!(flags & TextSingleLine)) {
        fn(nullptr, along, line);
        along = 0;
        ++line;
        continue;
      }
      code = ' ';
    }
    const GlyphRecord* g = GlyphFor(code);
    if (!g || g->coverageOffset == GlyphRecord::kGlyphEmpty) continue;
    fn(g, along, line);
    along += g->advance;
  }
}

void PIX_CachedFont::MeasureCached(const char* text, int length, unsigned flags, int& width,
                                   int& height) {
  std::int64_t longest = 0;
  int lines = 0;
  ForEachGlyph(text, length, flags, [&](const GlyphRecord* g, int along, int line) {
    longest = std::max<std::int64_t>(longest, along + (g ? g->advance : 0));
    lines = line + 1;
  });
  const std::int64_t across =
      lines ? std::int64_t(lines - 1) * (mLineHeight + mExtraLineSpacing) + mLineHeight : 0;
  const bool vertical = mFontFlags & FontVertical;
  width = PIX_SaturateInt(vertical ? across : longest);
  height = PIX_SaturateInt(vertical ? longest : across);
}

int PIX_CachedFont::RenderWithCache(PIX_IBitmap* bitmap, const char* text, int length,
                                    PIX_Rect& rect, unsigned flags) {
  float alpha = mBlendAlpha;
  if (flags & TextAlphaFromColour) alpha *= float(PIX_ChannelOf(mForeground, PIX_Alpha)) / 255.0f;
  int w = 0, h = 0;
  MeasureCached(text, length, flags, w, h);
  if (flags & TextMeasureOnly) {
    rect = PIX_RectAt(rect.left, rect.top, w, h);
    return h;
  }
  if (alpha == 0.0f) return 0;
  std::int64_t x0 = rect.left, y0 = rect.top;
  if (flags & TextCenter) x0 = rect.left + (rect.Width() - w) / 2;
  else if (flags & TextRight) x0 = std::int64_t(rect.right) - w;
  if (flags & TextVCenter) y0 = rect.top + (rect.Height() - h) / 2;
  else if (flags & TextBottom) y0 = std::int64_t(rect.bottom) - h;
  PIX_Rect clipRect = PIX_BoundsOf(*bitmap);
  if (!(flags & TextNoClip)) clipRect = PIX_ClipRect(clipRect, rect);
  if (clipRect.HasNoArea()) return h;
  const std::int64_t lineStep = mLineHeight + mExtraLineSpacing;
  const bool vertical = mFontFlags & FontVertical;
  const bool reversed = vertical && (mFontFlags & FontReversed);
  ForEachGlyph(text, length, flags, [&](const GlyphRecord* g, int along, int line) {
    if (!g) return;
    std::int64_t x, y;
    if (!vertical) {
      x = x0 + along;
      y = y0 + line * lineStep;
    } else {
      x = x0 + line * lineStep;
      y = reversed ? y0 + h - along : y0 + along;
    }
    // A pen far outside the bitmap cannot touch it.
    if (x < INT_MIN / 2 || x > INT_MAX / 2 || y < INT_MIN / 2 || y > INT_MAX / 2) return;
    DrawGlyph(bitmap, *g, int(x), int(y), clipRect, alpha);
  });
  return h;
}
