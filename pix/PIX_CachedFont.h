#pragma once

#include <cstdint>
#include <vector>

#include "pix/GlyphRecord.h"
#include "pix/PIX_IFont.h"
#include "pix/PIX_SysBitmap.h"

// A font with a cache of glyph coverage maps. Text is drawn either by the
// platform's text drawing (GDI, or our stand-in) where that gives the same
// result, or by compositing each glyph's stored coverage with the text colour,
// the blend mode and the alpha. Each glyph is rendered once per font.
// Thread: any, under PIX_TextLock, which every operation takes itself; the
// setters are plain stores, so a caller that sets colours and then draws
// holds the lock across both.
class PIX_CachedFont : public PIX_IFont {
 public:
  // Whether the process runs under Wine, decided on first need.
  enum class WineCheck { Unknown, No, Yes };

  PIX_CachedFont();
  ~PIX_CachedFont() override;

  void AdoptGdiFont(void* font, int fontFlags) override;
  Pixel32 SetForeground(Pixel32 colour) override;
  Pixel32 SetBackground(Pixel32 colour) override;
  Pixel32 SetEffectColour(Pixel32 colour) override;
  int SetBackgroundMode(int mode) override;
  void SetBlending(int blendMode, float alpha) override;
  int RenderText(PIX_IBitmap* bitmap, const char* text, int length, PIX_Rect& rect,
                 unsigned drawFlags) override;
  Pixel32 GetForeground() const override { return mForeground; }
  void* GetGdiFont() const override { return mGdiFont; }
  int GetLineSpacing() const override { return mLineHeight + mExtraLineSpacing; }

  // Draws the cached glyph of `code` with its pen at (x, y), clipped to
  // `clip` and the bitmap, at the blend alpha. False when the glyph has no
  // record (not rendered yet, or not kept by a FontPrerenderAscii font).
  bool RenderGlyph(PIX_IBitmap* bitmap, int code, int x, int y, const PIX_Rect& clip);

  // The record of `code`, or null when there is none yet. For tests and
  // tools; the pointer is valid until the next glyph is rendered.
  const GlyphRecord* FindGlyph(int code) const;
  int FontFlags() const { return mFontFlags; }

  // Process-wide state: live cached fonts, whether the shared bitmaps exist.
  static int LiveFontCount();
  static bool SharedBitmapsExist();
  // Decides the Wine question instead of the registry (Unknown: ask again).
  // For tests that need one drawing path or the other.
  static void SetWineCheck(WineCheck check);

 private:
  template <typename Fn>
  void ForEachGlyph(const char* text, int length, unsigned flags, Fn&& fn);
  bool UseGdiPath(unsigned flags, bool forcedCache) const;
  int RenderWithGdi(PIX_IBitmap* bitmap, const char* text, int length, PIX_Rect& rect,
                    unsigned flags);
  int DrawWithGdi(PIX_IBitmap* target, const char* text, int length, PIX_Rect& rect,
                  unsigned format);
  int RenderWithCache(PIX_IBitmap* bitmap, const char* text, int length, PIX_Rect& rect,
                      unsigned flags);
  // The text's extent: width and height of its box (0 x 0 when empty).
  void MeasureCached(const char* text, int length, unsigned flags, int& width, int& height);
  const GlyphRecord* GlyphFor(int code);
  GlyphRecord* RecordSlot(int code, bool create);
  void RenderIntoRecord(GlyphRecord& record);
  bool DrawGlyph(PIX_IBitmap* bitmap, const GlyphRecord& glyph, int x, int y, const PIX_Rect& clip,
                 float alpha);
  void ClearGlyphs();
  int Margin() const;

  Pixel32 mForeground = 0;
  Pixel32 mBackground = 0xFFFFFFFF;
  Pixel32 mEffectColour = 0xFFFFFFFF;
  int mBackgroundMode = 1;
  int mBlendMode = 0;
  float mBlendAlpha = 1.0f;
  int mFontFlags = 0;
  int mLineHeight = 0;
  int mExtraLineSpacing = 0;
  GlyphRecord mDirect[128] = {};
  std::vector<GlyphRecord> mGlyphs;  // code points >= 128, sorted
  std::vector<std::uint8_t> mCoverage;
  void* mGdiFont = nullptr;
};
