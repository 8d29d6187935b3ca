#pragma once

// Small helpers for the text tests: a cached font over a real platform font,
// a white bitmap to draw into, and pixel properties that hold whatever the
// machine's glyph shapes are.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <type_traits>

#include "pix/PIX_CachedFont.h"
#include "pix/PIX_FontFace.h"
#include "pix/PIX_MemBitmap.h"
#include "pix/PIX_SysBitmap.h"

namespace texttest {

constexpr Pixel32 kWhite = 0xFFFFFFFFu;
constexpr Pixel32 kBlack = 0xFF000000u;

inline void* MakeGdiFont(int height, int quality = 0) {
  PIX_FontSpec spec;
  spec.height = height;
  spec.quality = quality;
  spec.faceName = "Verdana";
  return PIX_CreateFont(spec);
}

// A cached font owning a platform font of `height` pixels.
inline std::unique_ptr<PIX_CachedFont> MakeFont(int fontFlags, int height = 16) {
  auto font = std::make_unique<PIX_CachedFont>();
  void* gdi = MakeGdiFont(height);
  EXPECT_NE(gdi, nullptr);
  font->AdoptGdiFont(gdi, fontFlags | FontOwnsGdiFont);
  font->SetForeground(kBlack);
  return font;
}

inline Pixel32& At(PIX_IBitmap& b, int x, int y) { return b.PixelData()[y * b.RowSpan() + x]; }

template <typename Bitmap = PIX_MemBitmap>
std::unique_ptr<Bitmap> MakeCanvas(int w, int h, Pixel32 fill = kWhite) {
  std::unique_ptr<Bitmap> b;
  if constexpr (std::is_same<Bitmap, PIX_SysBitmap>::value) {
    b = std::make_unique<Bitmap>(w, h);
  } else {
    b = std::make_unique<Bitmap>();
    b->SetSize(w, h);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) At(*b, x, y) = fill;
  return b;
}

// Pixels that differ from `background` in colour (alpha is not looked at:
// GDI leaves it alone or clears it).
struct Ink {
  int count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right/bottom exclusive
  bool Any() const { return count > 0; }
};

inline Ink FindInk(PIX_IBitmap& b, Pixel32 background = kWhite) {
  Ink ink;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if ((At(b, x, y) ^ background) & 0x00FFFFFFu) {
        ++ink.count;
        if (x < ink.left) ink.left = x;
        if (y < ink.top) ink.top = y;
        if (x + 1 > ink.right) ink.right = x + 1;
        if (y + 1 > ink.bottom) ink.bottom = y + 1;
      }
  return ink;
}

// Largest difference of one colour channel between a's (x, y) and b's
// (x + dx, y + dy), over the pixels of a whose partner lies in b.
inline int MaxShiftedDifference(PIX_IBitmap& a, PIX_IBitmap& b, int dx, int dy) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const int bx = x + dx, by = y + dy;
      if (bx < 0 || by < 0 || bx >= b.Width() || by >= b.Height()) continue;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(PIX_ChannelOf(At(a, x, y), c) - PIX_ChannelOf(At(b, bx, by), c));
        if (d > worst) worst = d;
      }
    }
  return worst;
}

// The text's box as the font measures it.
inline PIX_Rect Measure(PIX_CachedFont& font, const char* text, unsigned flags = 0,
                        int length = -1) {
  PIX_Rect r{0, 0, 0, 0};
  font.RenderText(nullptr, text, length, r, flags | TextMeasureOnly);
  return r;
}

// Which drawing path a test runs: the platform's text drawing, or the
// glyph cache.
enum class TextPath { Gdi, GlyphCache };

inline const char* PathName(TextPath p) { return p == TextPath::Gdi ? "GDI" : "glyph cache"; }
inline void PrintTo(TextPath p, std::ostream* os) { *os << PathName(p); }

// Flags that select the path for a font set up with FontGdiDrawingAllowed.
inline unsigned PathFlags(TextPath p) {
  return p == TextPath::Gdi ? 0u : unsigned(TextForceGlyphCache);
}

// Makes the GDI path available (not decided by the Wine check) for the
// test's duration.
struct GdiPathAvailable {
  GdiPathAvailable() { PIX_CachedFont::SetWineCheck(PIX_CachedFont::WineCheck::No); }
  ~GdiPathAvailable() { PIX_CachedFont::SetWineCheck(PIX_CachedFont::WineCheck::Unknown); }
};

}  // namespace texttest
