// The glyph cache: where records live, what the UTF-8 reading makes of good
// and bad bytes, glyphs that draw nothing, replacing the font, and the
// process-wide bitmaps' lifetime.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/text/GuardedBuffer.h"
#include "tests/text/TextFixture.h"

using namespace texttest;

namespace {

TEST(GlyphCache, RecordsForCodePointsBelowAndAbove128) {
  auto font = MakeFont(0);
  EXPECT_EQ(font->FindGlyph('A'), nullptr);
  // Accented letters, a CJK character, the euro sign, in no particular order.
  const char* text = "\xE4\xB8\xAD"
                     "A\xC3\xBC\xE2\x82\xAC\xC3\xA9\xC3\x9F";
  const int codes[] = {0x4E2D, 'A', 0xFC, 0x20AC, 0xE9, 0xDF};
  auto b = MakeCanvas(200, 40);
  PIX_Rect r{2, 2, 200, 40};
  font->RenderText(b.get(), text, -1, r, 0);
  EXPECT_TRUE(FindInk(*b).Any());
  for (int code : codes) {
    SCOPED_TRACE(code);
    const GlyphRecord* g = font->FindGlyph(code);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->codePoint, code);
    EXPECT_NE(g->coverageOffset, 0);
    if (g->coverageOffset != GlyphRecord::kGlyphEmpty) {
      EXPECT_GT(g->advance, 0);
      EXPECT_EQ(g->height, font->GetLineSpacing());
    }
  }
  EXPECT_EQ(font->FindGlyph(0xE8), nullptr);
  // Drawing again renders nothing new and gives the same pixels.
  const GlyphRecord before = *font->FindGlyph(0xE9);
  auto again = MakeCanvas(200, 40);
  PIX_Rect r2{2, 2, 200, 40};
  font->RenderText(again.get(), text, -1, r2, 0);
  EXPECT_EQ(MaxShiftedDifference(*b, *again, 0, 0), 0);
  EXPECT_EQ(font->FindGlyph(0xE9)->coverageOffset, before.coverageOffset);
}

TEST(GlyphCache, FourByteSequencesDrawAsASpace) {
  auto font = MakeFont(0);
  // U+1F600, outside every font's basic plane.
  EXPECT_EQ(Measure(*font, "a\xF0\x9F\x98\x80"
                           "b")
                .right,
            Measure(*font, "a b").right);
  EXPECT_EQ(font->FindGlyph(0x1F600), nullptr);
}

struct BadBytes {
  const char* name;
  std::string bytes;
  std::string sameAs;  // well-formed text the bytes must measure like
};

const BadBytes kBadBytes[] = {
    {"stray continuation byte",
     "a\x80"
     "b",
     "a\xC2\x80"
     "b"},
    {"lead byte above F4",
     "a\xF8"
     "b",
     "a\xC3\xB8"
     "b"},
    {"overlong lead C0", "a\xC0\xAF", "a\xC3\x80\xC2\xAF"},
    {"bad continuation", "\xE4\x41\x42",
     "\xC3\xA4"
     "AB"},
    {"sequence cut by the length", "a\xE4\xB8", "a\xC3\xA4\xC2\xB8"},
    {"four-byte lead at the end", "ab\xF0", "ab\xC3\xB0"},
};

TEST(GlyphCache, BadUtf8DrawsTheLeadByteAloneAndNeverReadsPastTheLength) {
  auto font = MakeFont(0);
  for (const BadBytes& c : kBadBytes) {
    SCOPED_TRACE(c.name);
    // The last byte sits right before an unreadable page.
    GuardedBuffer guarded(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(guarded.Ok());
    const int length = int(c.bytes.size());
    EXPECT_EQ(Measure(*font, guarded.Data(), 0, length).right,
              Measure(*font, c.sameAs.c_str()).right);
    auto b = MakeCanvas(100, 30);
    PIX_Rect r{2, 2, 100, 30};
    font->RenderText(b.get(), guarded.Data(), length, r, 0);
  }
}

TEST(GlyphCache, TheGdiPathReadsOnlyTheGivenLengthToo) {
  GdiPathAvailable gdi;
  auto font = MakeFont(FontGdiDrawingAllowed);
  for (const BadBytes& c : kBadBytes) {
    SCOPED_TRACE(c.name);
    GuardedBuffer guarded(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(guarded.Ok());
    auto b = MakeCanvas(100, 30);
    PIX_Rect r{2, 2, 100, 30};
    font->RenderText(b.get(), guarded.Data(), int(c.bytes.size()), r, 0);
    EXPECT_TRUE(FindInk(*b).Any());
  }
  // A valid multi-byte sequence next to a bad byte: drawn as the glyph cache
  // reads it.
  const std::string mixed = "\xC3\xA9\x80";
  GuardedBuffer guarded(mixed.data(), mixed.size());
  EXPECT_EQ(Measure(*font, guarded.Data(), 0, 3).right, Measure(*font, "\xC3\xA9\xC2\x80").right);
}

TEST(GlyphCache, AGlyphThatDrawsNothingTakesNoSpace) {
  auto font = MakeFont(0);
  // A space has room but no ink.
  const GlyphRecord* space = (Measure(*font, " "), font->FindGlyph(' '));
  ASSERT_NE(space, nullptr);
  EXPECT_GT(space->advance, 0);
  EXPECT_EQ(space->width, 0);
  auto b = MakeCanvas(60, 30);
  PIX_Rect r{2, 2, 60, 30};
  EXPECT_GT(font->RenderText(b.get(), "  ", -1, r, 0), 0);
  EXPECT_FALSE(FindInk(*b).Any());
#ifndef _WIN32
  // The zero-width space measures as an empty box in our stand-in: marked
  // empty, it takes no room. (GDI under Wine gives every character a box.)
  const PIX_Rect with = Measure(*font, "a\xE2\x80\x8B"
                                       "b");
  const GlyphRecord* g = font->FindGlyph(0x200B);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->coverageOffset, GlyphRecord::kGlyphEmpty);
  EXPECT_EQ(with.right, Measure(*font, "ab").right);
  font->RenderText(b.get(), "\xE2\x80\x8B", -1, r, 0);
  EXPECT_FALSE(FindInk(*b).Any());
#endif
}

TEST(GlyphCache, AdoptingAnotherFontRendersAfresh) {
  auto font = MakeFont(0, 12);
  const int smallHeight = font->GetLineSpacing();
  const int smallWidth = Measure(*font, "WWW").right;
  ASSERT_NE(font->FindGlyph('W'), nullptr);
  font->AdoptGdiFont(MakeGdiFont(28), FontOwnsGdiFont);
  EXPECT_EQ(font->FindGlyph('W'), nullptr);
  EXPECT_GT(font->GetLineSpacing(), smallHeight);
  EXPECT_GT(Measure(*font, "WWW").right, smallWidth);
  EXPECT_EQ(font->FindGlyph('W')->height, font->GetLineSpacing());
  // Drawing with the new font fills a taller box.
  auto b = MakeCanvas(120, 60);
  PIX_Rect r{2, 2, 120, 60};
  font->RenderText(b.get(), "W", -1, r, 0);
  EXPECT_GT(FindInk(*b).bottom - FindInk(*b).top, smallHeight);
}

TEST(GlyphCache, SharedBitmapsLiveWhileAnyFontDoes) {
  const int before = PIX_CachedFont::LiveFontCount();
  {
    auto a = MakeFont(0);
    auto b = MakeFont(0);
    EXPECT_EQ(PIX_CachedFont::LiveFontCount(), before + 2);
    EXPECT_TRUE(PIX_CachedFont::SharedBitmapsExist());
    a.reset();
    EXPECT_TRUE(PIX_CachedFont::SharedBitmapsExist());
    Measure(*b, "still drawn");
  }
  EXPECT_EQ(PIX_CachedFont::LiveFontCount(), before);
  // Fonts kept by the process-wide cache of other tests keep them alive.
  EXPECT_EQ(PIX_CachedFont::SharedBitmapsExist(), before > 0);
}

TEST(GlyphCache, ZeroAlphaOrNoFontDrawsNothing) {
  auto font = MakeFont(0);
  font->SetBlending(BlitCopy, 0.0f);
  auto b = MakeCanvas(60, 30);
  PIX_Rect r{2, 2, 60, 30};
  font->RenderText(b.get(), "abc", -1, r, 0);
  EXPECT_FALSE(FindInk(*b).Any());
  PIX_CachedFont bare;
  PIX_Rect r2{2, 2, 60, 30};
  EXPECT_EQ(bare.RenderText(b.get(), "abc", -1, r2, 0), 0);
  EXPECT_FALSE(FindInk(*b).Any());
  EXPECT_FALSE(bare.RenderGlyph(b.get(), 'a', 2, 2, r2));
}

TEST(GlyphCache, BlendModesCombineTheTextColour) {
  auto font = MakeFont(0);
  font->SetForeground(0xFF808080u);
  struct Case {
    int mode;
    Pixel32 background;
    bool darker;  // the ink is darker than the background, else lighter
  } const cases[] = {{BlitCopy, kWhite, true},
                     {BlitMultiply, kWhite, true},
                     {BlitAdd, 0xFF202020u, false},
                     {BlitDodge, 0xFF404040u, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    font->SetBlending(c.mode, 1.0f);
    auto b = MakeCanvas(60, 30, c.background);
    PIX_Rect r{2, 2, 60, 30};
    font->RenderText(b.get(), "H", -1, r, 0);
    const Ink ink = FindInk(*b, c.background);
    ASSERT_TRUE(ink.Any());
    const int bg = c.background & 0xFF;
    for (int y = ink.top; y < ink.bottom; ++y)
      for (int x = ink.left; x < ink.right; ++x) {
        const int v = At(*b, x, y) & 0xFF;
        if (c.darker) EXPECT_LE(v, bg);
        else EXPECT_GE(v, bg);
      }
  }
}

}  // namespace
