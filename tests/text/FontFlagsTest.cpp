// The font flags of the glyph cache: vertical and reversed layout, invert,
// monochrome, blur, the effect colours, the alpha taken from the text colour,
// the opaque background and the ASCII-only set-up.
#include <gtest/gtest.h>

#include <set>

#include "tests/text/TextFixture.h"

using namespace texttest;

namespace {

constexpr int kW = 120, kH = 120;
const char* const kText = "Hxg";

std::unique_ptr<PIX_MemBitmap> DrawWith(PIX_CachedFont& font, unsigned flags = 0,
                                        const char* text = kText,
                                        PIX_Rect rect = {10, 10, kW, kH}) {
  auto b = MakeCanvas(kW, kH);
  font.RenderText(b.get(), text, -1, rect, flags);
  return b;
}

TEST(FontFlags, VerticalTextRunsDownAndReversedIsItTurnedHalfRound) {
  auto flat = MakeFont(0);
  auto down = MakeFont(FontVertical);
  auto up = MakeFont(FontVertical | FontReversed);
  const PIX_Rect f = Measure(*flat, kText);
  const PIX_Rect d = Measure(*down, kText);
  // The box turns with the text: one line height wide, the text's length high.
  EXPECT_EQ(d.right, flat->GetLineSpacing());
  EXPECT_EQ(d.bottom, f.right);
  EXPECT_EQ(Measure(*up, kText).right, d.right);
  EXPECT_EQ(Measure(*up, kText).bottom, d.bottom);
  // Two lines sit side by side.
  EXPECT_EQ(Measure(*down, "ab\ncd").right, 2 * flat->GetLineSpacing());

  auto a = DrawWith(*down, TextNoClip);
  auto b = DrawWith(*up, TextNoClip);
  const Ink ia = FindInk(*a), ib = FindInk(*b);
  ASSERT_TRUE(ia.Any());
  // Ink inside the box placed at the rectangle's corner (a pixel or two of
  // overhang along the text).
  EXPECT_GE(ia.left, 10);
  EXPECT_LE(ia.right, 10 + d.right);
  EXPECT_GE(ia.top, 10 - 2);
  EXPECT_LE(ia.bottom, 10 + d.bottom + 2);
  EXPECT_EQ(ib.count, ia.count);
  EXPECT_EQ(FindInk(*DrawWith(*flat)).count, ia.count);
  // Reversed = the downward text turned half round inside the same box.
  int worst = 0;
  for (int y = 0; y < d.bottom; ++y)
    for (int x = 0; x < d.right; ++x) {
      const Pixel32 p = At(*a, 10 + x, 10 + y);
      const Pixel32 q = At(*b, 10 + d.right - 1 - x, 10 + d.bottom - 1 - y);
      worst = std::max(worst, std::abs(int(p & 0xFF) - int(q & 0xFF)));
    }
  EXPECT_EQ(worst, 0);
}

TEST(FontFlags, InvertCoversTheGlyphCells) {
  auto plain = MakeFont(0);
  auto inverted = MakeFont(FontInvert);
  const PIX_Rect box = Measure(*inverted, kText);
  const Ink ink = FindInk(*DrawWith(*inverted));
  // Most of the text's box is covered, nothing far outside it.
  EXPECT_GT(ink.count, box.right * box.bottom / 2);
  EXPECT_GT(ink.count, 2 * FindInk(*DrawWith(*plain)).count);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + box.bottom);
  EXPECT_GE(ink.left, 10 - 4);
  EXPECT_LE(ink.right, 10 + box.right + 4);
}

TEST(FontFlags, MonochromeDrawsOnlyFullCoverage) {
  auto mono = MakeFont(FontMonochrome);
  auto b = DrawWith(*mono);
  ASSERT_TRUE(FindInk(*b).Any());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Pixel32 p = At(*b, x, y);
      ASSERT_TRUE(p == kWhite || p == kBlack)
          << std::hex << p << " at " << std::dec << x << "," << y;
    }
  // The same at half alpha: one shade only.
  mono->SetBlending(BlitCopy, 0.5f);
  auto half = DrawWith(*mono);
  std::set<Pixel32> shades;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) shades.insert(At(*half, x, y));
  EXPECT_EQ(shades.size(), 2u);
}

TEST(FontFlags, BlurSpreadsTheInk) {
  auto plain = MakeFont(0);
  auto blurred = MakeFont(FontBlur);
  auto a = DrawWith(*plain);
  auto b = DrawWith(*blurred);
  const Ink ia = FindInk(*a), ib = FindInk(*b);
  EXPECT_GT(ib.count, ia.count);
  EXPECT_EQ(Measure(*blurred, kText).right, Measure(*plain, kText).right);
  // The darkest pixel gets lighter: no stroke stays fully covered.
  auto darkest = [](PIX_IBitmap& bm) {
    int v = 255;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) v = std::min(v, int(At(bm, x, y) & 0xFF));
    return v;
  };
  EXPECT_GT(darkest(*b), darkest(*a));
}

TEST(FontFlags, EffectColoursAroundTheGlyph) {
  constexpr Pixel32 kRed = 0xFFFF0000u;
  struct Case {
    const char* name;
    int flag;
    int neighbours[4][2];  // where a glyph pixel must be next to an effect pixel (any of)
  };
  const Case cases[] = {
      {"shadow", FontShadowEffect, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}},
      {"outline", FontOutlineEffect, {{-1, 0}, {1, 0}, {0, -1}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto font = MakeFont(c.flag);
    font->SetEffectColour(kRed);
    auto b = DrawWith(*font);
    int effect = 0;
    for (int y = 1; y < kH - 1; ++y)
      for (int x = 1; x < kW - 1; ++x) {
        const Pixel32 p = At(*b, x, y);
        ASSERT_TRUE(p == kWhite || p == kBlack || p == kRed) << std::hex << p;
        if (p != kRed) continue;
        ++effect;
        bool nextToGlyph = false;
        for (const auto& n : c.neighbours) nextToGlyph |= At(*b, x + n[0], y + n[1]) == kBlack;
        EXPECT_TRUE(nextToGlyph) << x << "," << y;
      }
    EXPECT_GT(effect, 10);
  }
}

TEST(FontFlags, AlphaFromTheTextColourScalesTheBlend) {
  auto font = MakeFont(0);
  auto opaque = DrawWith(*font, TextAlphaFromColour);
  font->SetForeground(0x80000000u);  // black at alpha 128
  auto half = DrawWith(*font, TextAlphaFromColour);
  // Without the flag the colour's alpha does not matter.
  auto ignored = DrawWith(*font);
  EXPECT_EQ(MaxShiftedDifference(*opaque, *ignored, 0, 0), 0);
  int worst = 0, inked = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int full = At(*opaque, x, y) & 0xFF, part = At(*half, x, y) & 0xFF;
      if (full != 255) ++inked;
      // Half way from white toward the opaque result.
      worst = std::max(worst, std::abs(part - (255 + full) / 2));
    }
  EXPECT_GT(inked, 20);
  EXPECT_LE(worst, 2);
  font->SetForeground(0x00000000u);
  EXPECT_FALSE(FindInk(*DrawWith(*font, TextAlphaFromColour)).Any());
}

TEST(FontFlags, OpaqueBackgroundFillsTheGlyphBoxes) {
  constexpr Pixel32 kBlue = 0xFF0000FFu;
  auto font = MakeFont(0);
  font->SetBackground(kBlue);
  EXPECT_EQ(font->SetBackgroundMode(2), 1);
  auto b = DrawWith(*font, 0, "HH");
  int blue = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) blue += At(*b, x, y) == kBlue;
  EXPECT_GT(blue, 20);
  // Only inside the text's box.
  const PIX_Rect box = Measure(*font, "HH");
  const Ink ink = FindInk(*b);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + box.bottom);
}

TEST(FontFlags, AsciiOnlyFontsRenderAtSetUpAndNothingElse) {
  auto font = MakeFont(FontPrerenderAscii);
  EXPECT_NE(font->FindGlyph('A'), nullptr);
  EXPECT_NE(font->FindGlyph('~'), nullptr);
  const PIX_Rect accented = Measure(*font, "\xC3\xA9");
  EXPECT_EQ(accented.right, 0);
  EXPECT_EQ(font->FindGlyph(0xE9), nullptr);
  EXPECT_EQ(Measure(*font, "A\xC3\xA9"
                           "A")
                .right,
            Measure(*font, "AA").right);
}

}  // namespace
