// The platform's text drawing and the glyph cache give the same text. On
// Windows the first is GDI's DrawText and the second composites coverage GDI
// rendered glyph by glyph; on Linux both stand on our FreeType layer, and the
// comparison checks the cache's layout, coverage store and compositing
// against whole-string drawing. Measured sizes must be equal. Every pixel of
// either drawing must match a pixel of the other at most kColumns columns
// away within kTolerance per colour channel: GDI places the glyphs of a
// string by its own rounding, up to two columns off the sum of the
// single-character widths it measures (Wine does), and blends anti-aliased edges its own way; our
// stand-in rounds coverage / 255 where the cache weights by (coverage + 1) / 256.
#include <gtest/gtest.h>

#include <algorithm>

#include "pix/PIX_SysBitmap.h"
#include "tests/text/TextFixture.h"

using namespace texttest;

namespace {

#ifdef _WIN32
constexpr int kTolerance = 24, kColumns = 2;
#else
constexpr int kTolerance = 2, kColumns = 0;
#endif

// The largest channel difference between a pixel of a and the closest
// matching pixel of b on the same row within `columns`.
int MaxNearDifference(PIX_IBitmap& a, PIX_IBitmap& b, int columns) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      int best = 256;
      for (int dx = -columns; dx <= columns; ++dx) {
        const int bx = x + dx;
        if (bx < 0 || bx >= b.Width()) continue;
        int d = 0;
        for (int c = 0; c < 3; ++c)
          d = std::max(d, std::abs(PIX_ChannelOf(At(a, x, y), c) - PIX_ChannelOf(At(b, bx, y), c)));
        best = std::min(best, d);
      }
      worst = std::max(worst, best);
    }
  return worst;
}

const char* const kLabels[] = {"Cabinet Size 7.5 dB", "Mic Placement", "gjpqy |[]{} 0123456789",
                               "\xC3\x84rger \xC3\xBC"
                               "ber \xC3\xA9t\xC3\xA9"};

template <typename Bitmap>
void CompareOn(PIX_CachedFont& font, Pixel32 background) {
  for (const char* label : kLabels) {
    SCOPED_TRACE(label);
    const PIX_Rect gdiBox = Measure(font, label);
    const PIX_Rect cacheBox = Measure(font, label, TextForceGlyphCache);
    EXPECT_EQ(gdiBox.right, cacheBox.right);
    EXPECT_EQ(gdiBox.bottom, cacheBox.bottom);
    for (unsigned align : {0u, unsigned(TextCenter | TextVCenter)}) {
      auto gdi = MakeCanvas<Bitmap>(240, 40, background);
      auto cached = MakeCanvas<Bitmap>(240, 40, background);
      PIX_Rect r1{3, 4, 236, 38}, r2 = r1;
      font.RenderText(gdi.get(), label, -1, r1, align);
      font.RenderText(cached.get(), label, -1, r2, align | TextForceGlyphCache);
      ASSERT_TRUE(FindInk(*gdi, background).Any());
      EXPECT_LE(MaxNearDifference(*gdi, *cached, kColumns), kTolerance);
      EXPECT_LE(MaxNearDifference(*cached, *gdi, kColumns), kTolerance);
      // The same pixels are inked, give or take faint edge pixels.
      const Ink a = FindInk(*gdi, background), b = FindInk(*cached, background);
      EXPECT_NEAR(a.left, b.left, std::max(kColumns, 1));
      EXPECT_NEAR(a.right, b.right, std::max(kColumns, 1));
      EXPECT_NEAR(a.top, b.top, 1);
      EXPECT_NEAR(a.bottom, b.bottom, 1);
    }
  }
}

TEST(PathAgreement, GdiAndGlyphCacheDrawTheSameText) {
  GdiPathAvailable gdi;
  auto font = MakeFont(FontGdiDrawingAllowed);
  {
    SCOPED_TRACE("memory bitmap (scratch copy), black on white");
    CompareOn<PIX_MemBitmap>(*font, kWhite);
  }
  {
    SCOPED_TRACE("system bitmap (its own device context on Windows), on a colour");
    font->SetForeground(0xFFFFFF40u);
    CompareOn<PIX_SysBitmap>(*font, 0xFF203060u);
  }
}

// Which path a font takes: under Wine the cache draws every size it holds,
// elsewhere GDI draws plain text; very large text always goes to GDI.
TEST(PathAgreement, WineCheckChoosesThePath) {
  PIX_CachedFont::SetWineCheck(PIX_CachedFont::WineCheck::Unknown);
#ifdef _WIN32
  const bool underWine = true;  // the Windows tests run under Wine
#else
  const bool underWine = false;
#endif
  auto font = MakeFont(FontGdiDrawingAllowed);
  auto b = MakeCanvas(100, 40);
  PIX_Rect r{2, 2, 100, 40};
  font->RenderText(b.get(), "Q", -1, r, 0);
  EXPECT_EQ(font->FindGlyph('Q') != nullptr, underWine);
  // Colour alpha always takes the cache.
  font->RenderText(b.get(), "R", -1, r, TextAlphaFromColour);
  EXPECT_NE(font->FindGlyph('R'), nullptr);

  auto huge = MakeFont(FontGdiDrawingAllowed, 300);
  ASSERT_GE(huge->GetLineSpacing(), 256);
  PIX_CachedFont::SetWineCheck(PIX_CachedFont::WineCheck::Yes);
  auto big = MakeCanvas(400, 400);
  PIX_Rect rb{0, 0, 400, 400};
  huge->RenderText(big.get(), "Q", -1, rb, TextAlphaFromColour);
  EXPECT_EQ(huge->FindGlyph('Q'), nullptr);
  EXPECT_TRUE(FindInk(*big).Any());
  PIX_CachedFont::SetWineCheck(PIX_CachedFont::WineCheck::Unknown);
}

}  // namespace
