// The draw flags on both drawing paths: alignment and vertical centring move
// the very same pixels by the expected offsets, measuring returns the box and
// draws nothing, clipping keeps ink inside the rectangle or the bitmap.
#include <gtest/gtest.h>

#include "tests/text/TextFixture.h"

using namespace texttest;

namespace {

constexpr int kW = 160, kH = 56;
const PIX_Rect kRect{20, 8, 140, 48};
const char* const kText = "Hxg";

class DrawFlags : public testing::TestWithParam<TextPath> {
 protected:
  GdiPathAvailable gdi;
  std::unique_ptr<PIX_CachedFont> font = MakeFont(FontGdiDrawingAllowed);

  std::unique_ptr<PIX_MemBitmap> Draw(const PIX_Rect& rect, unsigned flags,
                                      const char* text = kText) {
    auto b = MakeCanvas(kW, kH);
    PIX_Rect r = rect;
    font->RenderText(b.get(), text, -1, r, flags | PathFlags(GetParam()));
    return b;
  }
};

struct AlignCase {
  const char* name;
  unsigned flags;
  // Offset from the left/top-aligned drawing, in units of the free space
  // (rect size minus text size) / 2.
  int halvesX, halvesY;
};

const AlignCase kAlignCases[] = {
    {"centre", TextCenter, 1, 0},
    {"right", TextRight, 2, 0},
    {"vertical centre", TextVCenter, 0, 1},
    {"bottom", TextBottom, 0, 2},
    {"centre and bottom", TextCenter | TextBottom, 1, 2},
    {"right and vertical centre", TextRight | TextVCenter, 2, 1},
};

TEST_P(DrawFlags, AlignmentMovesTheTextByTheFreeSpace) {
  const PIX_Rect box = Measure(*font, kText, PathFlags(GetParam()));
  const int freeX = (kRect.right - kRect.left) - box.right;
  const int freeY = (kRect.bottom - kRect.top) - box.bottom;
  ASSERT_GT(freeX, 10);
  ASSERT_GT(freeY, 2);
  auto base = Draw(kRect, 0);
  const Ink baseInk = FindInk(*base);
  ASSERT_TRUE(baseInk.Any());
  // Ink of the plain drawing starts at the rectangle's corner (a glyph may
  // overhang its cell by a pixel or two).
  EXPECT_GE(baseInk.left, kRect.left - 2);
  EXPECT_LE(baseInk.left, kRect.left + 4);
  EXPECT_GE(baseInk.top, kRect.top);
  EXPECT_LE(baseInk.right, kRect.left + box.right + 2);
  EXPECT_LE(baseInk.bottom, kRect.top + box.bottom);
  for (const AlignCase& c : kAlignCases) {
    SCOPED_TRACE(c.name);
    auto moved = Draw(kRect, c.flags);
    const int dx = c.halvesX == 2 ? freeX : c.halvesX * (freeX / 2);
    const int dy = c.halvesY == 2 ? freeY : c.halvesY * (freeY / 2);
    const Ink ink = FindInk(*moved);
    EXPECT_EQ(ink.count, baseInk.count);
    EXPECT_EQ(ink.left, baseInk.left + dx);
    EXPECT_EQ(ink.top, baseInk.top + dy);
    EXPECT_EQ(MaxShiftedDifference(*base, *moved, dx, dy), 0);
  }
}

TEST_P(DrawFlags, MeasuringReturnsTheBoxAndDrawsNothing) {
  const PIX_Rect box = Measure(*font, kText, PathFlags(GetParam()));
  EXPECT_GT(box.right, 0);
  EXPECT_EQ(box.bottom, font->GetLineSpacing());
  auto b = MakeCanvas(kW, kH);
  PIX_Rect r{5, 7, 90, 30};
  const int height =
      font->RenderText(b.get(), kText, -1, r, TextCenter | TextMeasureOnly | PathFlags(GetParam()));
  EXPECT_EQ(height, box.bottom);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 7);
  EXPECT_EQ(r.right, 5 + box.right);
  EXPECT_EQ(r.bottom, 7 + box.bottom);
  EXPECT_FALSE(FindInk(*b).Any());
  // Only measuring works without a bitmap.
  PIX_Rect none = kRect;
  EXPECT_EQ(font->RenderText(nullptr, kText, -1, none, PathFlags(GetParam())), 0);
}

TEST_P(DrawFlags, ClipsToTheRectangleUnlessTold) {
  const PIX_Rect narrow{20, 8, 30, 48};
  const Ink clipped = FindInk(*Draw(narrow, 0));
  ASSERT_TRUE(clipped.Any());
  EXPECT_GE(clipped.left, narrow.left);
  EXPECT_LE(clipped.right, narrow.right);
  EXPECT_GE(clipped.top, narrow.top);
  const Ink unclipped = FindInk(*Draw(narrow, TextNoClip));
  EXPECT_GT(unclipped.right, narrow.right + 5);
  EXPECT_GT(unclipped.count, clipped.count);
}

TEST_P(DrawFlags, TextPastTheBitmapEdgeIsCutThere) {
  auto whole = Draw(kRect, TextNoClip);
  const Ink ink = FindInk(*whole);
  ASSERT_TRUE(ink.Any());
  // The same text moved so that it hangs over each edge of the bitmap: what
  // is still inside is the same pixels, nothing else changes.
  const int shifts[][2] = {{-(ink.left + 4), 0},  {kW - ink.left - 5, 0}, {0, -(ink.top + 3)},
                           {0, kH - ink.top - 4}, {-100000, 0},           {0, 1 << 29}};
  for (const auto& s : shifts) {
    SCOPED_TRACE(testing::Message() << "shift " << s[0] << ", " << s[1]);
    const PIX_Rect moved{kRect.left + s[0], kRect.top + s[1], kRect.right + s[0],
                         kRect.bottom + s[1]};
    auto b = Draw(moved, TextNoClip);
    EXPECT_EQ(MaxShiftedDifference(*whole, *b, s[0], s[1]), 0);
    // Clipped to a rectangle that leaves the bitmap, too.
    auto c = Draw(moved, 0);
    EXPECT_EQ(MaxShiftedDifference(*whole, *c, s[0], s[1]), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, DrawFlags, testing::Values(TextPath::Gdi, TextPath::GlyphCache),
                         [](const testing::TestParamInfo<TextPath>& p) {
                           return p.param == TextPath::Gdi ? std::string("Gdi")
                                                           : std::string("GlyphCache");
                         });

// The glyph cache's own line rules.
TEST(GlyphCacheLines, LineFeedBreaksLinesOrIsASpaceOnASingleLine) {
  auto font = MakeFont(0);
  const int lh = font->GetLineSpacing();
  const PIX_Rect two = Measure(*font, "ab\ncd");
  EXPECT_EQ(two.bottom, 2 * lh);
  EXPECT_EQ(two.right, std::max(Measure(*font, "ab").right, Measure(*font, "cd").right));
  const PIX_Rect single = Measure(*font, "ab\ncd", TextSingleLine);
  EXPECT_EQ(single.bottom, lh);
  EXPECT_EQ(single.right, Measure(*font, "ab cd").right);
  // Carriage returns take no room.
  EXPECT_EQ(Measure(*font, "a\r\nb").bottom, 2 * lh);
  EXPECT_EQ(Measure(*font, "a\rb").right, Measure(*font, "ab").right);

  // The second line is drawn one line height lower.
  auto b = MakeCanvas(kW, kH);
  PIX_Rect r{4, 2, kW, kH};
  font->RenderText(b.get(), "x\nx", -1, r, 0);
  auto one = MakeCanvas(kW, kH);
  PIX_Rect r1{4, 2, kW, kH};
  font->RenderText(one.get(), "x", -1, r1, 0);
  EXPECT_EQ(FindInk(*b).count, 2 * FindInk(*one).count);
  EXPECT_EQ(FindInk(*b).bottom, FindInk(*one).bottom + lh);
}

TEST(GlyphCacheLines, EmptyTextMeasuresZeroAtTheCorner) {
  auto font = MakeFont(0);
  PIX_Rect r{12, 9, 50, 50};
  EXPECT_EQ(font->RenderText(nullptr, "", -1, r, TextMeasureOnly), 0);
  EXPECT_EQ(r.left, 12);
  EXPECT_EQ(r.top, 9);
  EXPECT_EQ(r.right, 12);
  EXPECT_EQ(r.bottom, 9);
}

}  // namespace
