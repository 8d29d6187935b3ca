#pragma once

#include "pix/PIX_BlendMode.h"
#include "pix/PIX_IBitmap.h"
#include "pix/PIX_Rect.h"

// A font that draws UTF-8 text into bitmaps. The font handle is the
// platform's font object: an HFONT on Windows, our FreeType-backed stand-in
// elsewhere (pix/PIX_FontFace.h creates both).
// Thread: the editor's window thread; text drawing in the process is
// serialized by PIX_TextLock (fonts are shared between editors).
class PIX_IFont {
 public:
  virtual ~PIX_IFont() = default;

  // Takes `font` with the font flags (PIX_FontFlags); a font flagged
  // FontOwnsGdiFont is deleted when replaced or when this object goes.
  virtual void AdoptGdiFont(void* font, int fontFlags) = 0;
  // Colours are Pixel32 values; each setter answers the previous value.
  virtual Pixel32 SetForeground(Pixel32 colour) = 0;
  virtual Pixel32 SetBackground(Pixel32 colour) = 0;
  virtual Pixel32 SetEffectColour(Pixel32 colour) = 0;
  // 1 transparent, 2 opaque (the cell behind each glyph is filled).
  virtual int SetBackgroundMode(int mode) = 0;
  // Blend mode word (PIX_BlendMode.h) and alpha for everything drawn.
  virtual void SetBlending(int blendMode, float alpha) = 0;
  // Draws (or with TextMeasureOnly measures) `length` bytes of UTF-8 text
  // (-1: up to the NUL) in `rect` with the draw flags (PIX_TextFlags).
  // Measuring leaves the text's box in rect. Answers the text height, 0 when
  // nothing could be drawn or measured. Without a bitmap only measuring works.
  virtual int RenderText(PIX_IBitmap* bitmap, const char* text, int length, PIX_Rect& rect,
                         unsigned drawFlags) = 0;
  virtual Pixel32 GetForeground() const = 0;
  virtual void* GetGdiFont() const = 0;
  virtual int GetLineSpacing() const = 0;
};

// Font flags (AdoptGdiFont).
enum PIX_FontFlags : int {
  FontVertical = 0x1,        // advance along y, glyphs turned a quarter clockwise
  FontReversed = 0x2,        // with FontVertical: bottom to top, turned anticlockwise
  FontPrerenderAscii = 0x4,  // render 0..127 at set-up, never anything else
  FontBlur = 0x10,
  FontInvert = 0x20,
  FontMonochrome = 0x40,
  FontShadowEffect = 0x80,    // effect colour one pixel below and right of the glyph
  FontOutlineEffect = 0x100,  // effect colour around the glyph
  FontOwnsGdiFont = 0x200,
  FontGdiDrawingAllowed = 0x400,
  // Every flag the GDI path cannot honour.
  FontCacheOnlyFlags = 0x1F7,
};

// Draw flags (RenderText); the values of Win32 DrawText where they exist.
enum PIX_TextFlags : unsigned {
  TextCenter = 0x1,
  TextRight = 0x2,
  TextVCenter = 0x4,
  TextBottom = 0x8,
  TextSingleLine = 0x20,
  TextNoClip = 0x100,
  TextMeasureOnly = 0x400,
  TextNoPrefix = 0x800,
  TextAlphaFromColour = 0x40000000u,  // blend alpha scaled by the colour's alpha / 255
  TextForceGlyphCache = 0x80000000u,
  TextAlignmentFlags = 0xF,
};
