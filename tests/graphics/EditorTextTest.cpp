// The editor's text operations over the process-wide font cache.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/graphics/IGraphicsOffscreen.h"
#include "pix/PIX_SysBitmap.h"

namespace {

TEST(EditorText, MeasureTextPlacesTheBoxByAlignment) {
  IGraphicsOffscreen g(nullptr, 200, 50, 25);
  g.PrepareDrawSurface();
  ITextStyle left;
  left.alignment = AlignLeft;
  IRect l{10, 5, 190, 45};
  ASSERT_TRUE(g.MeasureText(left, "Cabinet", l));
  // MeasureText replaces l with the text's box, so its width w becomes the reference that the
  // centred and right-aligned boxes below must keep; alignment only moves the box.
  const int w = l.right - l.left;
  EXPECT_EQ(l.left, 10);
  EXPECT_GT(w, 0);
  EXPECT_GT(l.bottom, 5);

  ITextStyle centre;  // the default alignment
  IRect c{10, 5, 190, 45};
  ASSERT_TRUE(g.MeasureText(centre, "Cabinet", c));
  EXPECT_EQ(c.right - c.left, w);
  // Centred in 10..190 the middle is 100, so a width of 61 would give left 100 - 30 = 70, with
  // integer halving dropping the odd pixel.
  EXPECT_EQ(c.left, 100 - w / 2);

  ITextStyle right;
  right.alignment = AlignRight;
  IRect r{10, 5, 190, 45};
  ASSERT_TRUE(g.MeasureText(right, "Cabinet", r));
  EXPECT_EQ(r.right, 190);
  EXPECT_EQ(r.left, 190 - w);
}

TEST(EditorText, DrawingMarksTheSurfaceAndFontsAreShared) {
  IGraphicsOffscreen g(nullptr, 200, 50, 25);
  g.PrepareDrawSurface();
  PIX_SysBitmap& s = *g.DrawSurface();
  for (int y = 0; y < 50; ++y) {
    // RowSpan counts 32-bit pixels, as the count below indexes PixelData by y * RowSpan + x;
    // filling every byte with 0xFF makes each pixel 0xFFFFFFFF, the value that counts as
    // unchanged.
    std::memset(s.PixelData() + static_cast<size_t>(y) * s.RowSpan(), 0xFF, 200 * 4);
  }
  ITextStyle style;
  IRect area{0, 0, 200, 50};
  ASSERT_TRUE(g.DrawTextInRect(style, "TORVA", area, TextPass::Draw));
  int changed = 0;
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 200; ++x) changed += s.PixelData()[y * s.RowSpan() + x] != 0xFFFFFFFFu;
  }
  EXPECT_GT(changed, 0);
  // Empty text draws nothing and succeeds.
  EXPECT_TRUE(g.DrawTextInRect(style, "", area, TextPass::Draw));
  EXPECT_TRUE(g.DrawTextInRect(style, nullptr, area, TextPass::Draw));

  // Styles differing only in colour share the font made first.
  ITextStyle red;
  red.colour = IColour{255, 255, 0, 0};
  ITextStyle black;
  // FindTextFont stores the font it finds in the style's cachedFont, so black, asked second, gets
  // the font that red made.
  PIX_CachedFont* a = g.FindTextFont(red);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(g.FindTextFont(black), a);
  EXPECT_EQ(black.cachedFont, a);
}

}  // namespace
