// The process-wide font cache and the styled text operations of the editor.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "framework/graphics/TextFontCache.h"
#include "pix/PIX_CachedFont.h"
#include "pix/PIX_FontFace.h"
#include "pix/PIX_SysBitmap.h"
#include "tests/text/TextFixture.h"

using namespace texttest;

namespace {

ITextStyle Style(int size, int style = StyleNormal, const char* face = "Verdana") {
  ITextStyle s;
  s.size = size;
  s.style = style;
  std::strncpy(s.faceName, face, sizeof s.faceName - 1);
  return s;
}

TEST(TextFontCache, EqualKeysShareTheFirstFont) {
  ITextStyle a = Style(13);
  PIX_CachedFont* font = FindTextFontForStyle(a);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(a.cachedFont, font);
  EXPECT_EQ(font->FontFlags(), FontOwnsGdiFont | FontGdiDrawingAllowed);

  // Colour, alignment and quality are not part of the key.
  ITextStyle b = Style(13);
  b.colour = IColour{255, 200, 10, 10};
  b.alignment = AlignRight;
  b.quality = 1;
  EXPECT_EQ(FindTextFontForStyle(b), font);

  // Size, style, orientation and the exact face name are.
  ITextStyle others[] = {Style(14), Style(13, StyleBold), Style(13, StyleItalic),
                         Style(13, StyleNormal, "verdana"), Style(13)};
  others[4].orientation = 90;
  std::set<PIX_CachedFont*> seen{font};
  for (ITextStyle& s : others) {
    PIX_CachedFont* f = FindTextFontForStyle(s);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(seen.insert(f).second);
  }
}

TEST(TextFontCache, OneFontPerKeyAcrossThreads) {
  constexpr int kThreads = 8, kKeys = 3;
  const int sizeBefore = TextFontCacheSize();
  std::vector<PIX_CachedFont*> got(kThreads * kKeys, nullptr);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int k = 0; k < kKeys; ++k) {
        ITextStyle s = Style(41 + (k + t) % kKeys);
        got[t * kKeys + (k + t) % kKeys] = FindTextFontForStyle(s);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(TextFontCacheSize(), sizeBefore + kKeys);
  for (int k = 0; k < kKeys; ++k) {
    ASSERT_NE(got[k], nullptr);
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t * kKeys + k], got[k]) << "key " << k;
  }
}

struct MeasureCase {
  int alignment;
  IRect in;
};

TEST(StyledText, MeasureKeepsTheAlignedEdge) {
  ITextStyle style = Style(12);
  PIX_CachedFont* font = FindTextFontForStyle(style);
  ASSERT_NE(font, nullptr);
  const PIX_Rect box = Measure(*font, "Level 4.5");
  const int w = box.right, h = box.bottom;
  ASSERT_GT(w, 0);
  const MeasureCase cases[] = {{AlignLeft, {10, 5, 200, 40}},
                               {AlignCenter, {10, 5, 201, 40}},
                               {AlignRight, {10, 5, 200, 40}},
                               {7, {0, 0, 100, 10}}};
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.alignment);
    style.alignment = c.alignment;
    IRect r = c.in;
    EXPECT_TRUE(DrawStyledText(nullptr, style, "Level 4.5", r, TextPass::Measure));
    EXPECT_EQ(r.top, c.in.top);
    EXPECT_EQ(r.bottom, c.in.top + h);
    EXPECT_EQ(r.right - r.left, w);
    if (c.alignment == AlignLeft) EXPECT_EQ(r.left, c.in.left);
    else if (c.alignment == AlignCenter) EXPECT_EQ(r.left, (c.in.left + c.in.right) / 2 - w / 2);
    else EXPECT_EQ(r.right, c.in.right);
  }
}

TEST(StyledText, DrawsInTheStyleColourAndAlpha) {
  ITextStyle style = Style(16);
  style.alignment = AlignLeft;
  style.colour = IColour{255, 0, 0, 255};  // opaque blue
  auto b = MakeCanvas(120, 40);
  IRect r{4, 4, 116, 36};
  ASSERT_TRUE(DrawStyledText(b.get(), style, "Drive", r, TextPass::Draw));
  const Ink ink = FindInk(*b);
  ASSERT_TRUE(ink.Any());
  EXPECT_GE(ink.left, 2);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const Pixel32 p = At(*b, x, y);
      EXPECT_EQ(PIX_ChannelOf(p, PIX_Blue), 255);
    }
  // Half-transparent colour: lighter, drawn through the glyph cache.
  style.colour.A = 128;
  auto half = MakeCanvas(120, 40);
  IRect r2{4, 4, 116, 36};
  ASSERT_TRUE(DrawStyledText(half.get(), style, "Drive", r2, TextPass::Draw));
  EXPECT_NE(style.cachedFont->FindGlyph('D'), nullptr);
  int darkest = 255, darkestHalf = 255;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      darkest = std::min(darkest, PIX_ChannelOf(At(*b, x, y), PIX_Red));
      darkestHalf = std::min(darkestHalf, PIX_ChannelOf(At(*half, x, y), PIX_Red));
    }
  EXPECT_LT(darkest, 40);
  EXPECT_NEAR(darkestHalf, 127, 20);

  // Nothing to draw is not a failure.
  auto empty = MakeCanvas(20, 20);
  IRect r3{0, 0, 20, 20};
  EXPECT_TRUE(DrawStyledText(empty.get(), style, "", r3, TextPass::Draw));
  EXPECT_TRUE(DrawStyledText(empty.get(), style, nullptr, r3, TextPass::Draw));
  EXPECT_FALSE(FindInk(*empty).Any());
}

// What a module unload runs: after drawing text, releasing the fonts leaves no
// font, no shared glyph bitmap and no font library behind, and drawing,
// releasing and drawing again, over and over, keeps nothing.
TEST(TextFontCache, ReleasingTheFontsKeepsNothing) {
  PIX_SysBitmap surface(120, 24);
  const auto drawAndRelease = [&] {
    ITextStyle style = Style(13);
    IRect rect{0, 0, 120, 24};
    ASSERT_TRUE(DrawStyledText(&surface, style, "Mic Placement 5.0", rect, TextPass::Draw));
    ASSERT_GT(TextFontCacheSize(), 0);
    ReleaseTextFonts();
    EXPECT_EQ(TextFontCacheSize(), 0);
    EXPECT_EQ(PIX_CachedFont::LiveFontCount(), 0);
    EXPECT_FALSE(PIX_CachedFont::SharedBitmapsExist());
    EXPECT_FALSE(PIX_FontLibraryHeld());
  };
  // The libraries' own first-time allocations, and the caches fontconfig and
  // the allocator fill over the first rounds, settle before the count.
  for (int i = 0; i < 20; ++i) drawAndRelease();
#if defined(__GLIBC__)
  constexpr int kRounds = 100;
  const long long before = static_cast<long long>(mallinfo2().uordblks);
  for (int i = 0; i < kRounds; ++i) drawAndRelease();
  const long long kept = static_cast<long long>(mallinfo2().uordblks) - before;
  // A font library or a font kept per round holds tens of kilobytes; what
  // fontconfig and the allocator still settle stays far below a kilobyte.
  EXPECT_LT(kept, 1024 * kRounds) << kRounds << " rounds kept " << kept << " bytes";
#endif
}

}  // namespace
