// The text calls of pix/TextDevice.h where there is no GDI: our FreeType
// stand-in lays out and draws text into a bitmap's pixels the way DrawText
// does for the flags this library uses (alignment, single line, no clipping,
// measuring, opaque background). Glyphs sit on whole-pixel pen positions
// advanced by their hinted advance, as GDI places them.
#include <algorithm>
#include <string>
#include <vector>

#include "pix/PIX_FillRectangle.h"
#include "pix/PIX_IFont.h"
#include "pix/TextDevice.h"
#include "pix/linux/FreeTypeFont.h"

namespace pixtext {
namespace {

FreeTypeFont* FontOf(void* font) { return static_cast<FreeTypeFont*>(font); }

// Loads the glyph of `code` (the font's missing-glyph box when it has none);
// with `render` its coverage is in face->glyph->bitmap.
bool LoadGlyph(FreeTypeFont& f, char32_t code, bool render) {
  const FT_UInt index = FT_Get_Char_Index(f.face, code);
  FT_Int32 flags = f.loadFlags;
  if (render) flags |= FT_LOAD_RENDER;
  return FT_Load_Glyph(f.face, index, flags) == 0;
}

int Advance(FreeTypeFont& f, char32_t code) {
  if (!LoadGlyph(f, code, false)) return 0;
  return int((f.face->glyph->advance.x + 32) >> 6);
}

// d moves c / 255 of the way to the colour, rounded, alpha toward opaque:
// white on black leaves exactly the coverage in each channel.
void Blend(std::uint8_t* d, Pixel32 colour, int c) {
  const int s[4] = {PIX_ChannelOf(colour, PIX_Blue), PIX_ChannelOf(colour, PIX_Green),
                    PIX_ChannelOf(colour, PIX_Red), 255};
  for (int ch = 0; ch < 4; ++ch) {
    const int diff = (s[ch] - d[ch]) * c;
    d[ch] = std::uint8_t(d[ch] + (diff >= 0 ? (diff + 127) / 255 : -((-diff + 127) / 255)));
  }
}

void DrawGlyphBitmap(PIX_IBitmap& target, const FT_Bitmap& bm, std::int64_t x0, std::int64_t y0,
                     const PIX_Rect& clip, Pixel32 colour) {
  std::uint8_t* pixels = reinterpret_cast<std::uint8_t*>(target.PixelData());
  for (unsigned row = 0; row < bm.rows; ++row) {
    const std::int64_t y = y0 + row;
    if (y < clip.top || y >= clip.bottom) continue;
    const std::int64_t memRow = target.IsBottomUp() ? target.Height() - 1 - y : y;
    const unsigned char* src = bm.buffer + std::int64_t(row) * bm.pitch;
    for (unsigned col = 0; col < bm.width; ++col) {
      const std::int64_t x = x0 + col;
      if (x < clip.left || x >= clip.right) continue;
      int c;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) c = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
      else c = src[col];
      if (c) Blend(pixels + (memRow * target.RowSpan() + x) * 4, colour, c);
    }
  }
}

struct Line {
  std::u32string text;
  std::int64_t width = 0;
};

int DrawCodePoints(PIX_IBitmap* target, FreeTypeFont& f, const std::u32string& text, PIX_Rect& rect,
                   unsigned format, const TextColours& colours) {
  // Carriage returns are dropped; line feeds break lines, or are spaces on a
  // single line.
  std::vector<Line> lines;
  if (!text.empty()) lines.emplace_back();
  for (char32_t c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!(format & TextSingleLine)) {
        lines.emplace_back();
        continue;
      }
      c = ' ';
    }
    lines.back().text.push_back(c);
    lines.back().width += Advance(f, c);
  }
  const std::int64_t lineHeight = f.ascent + f.descent;
  std::int64_t width = 0;
  for (const Line& l : lines) width = std::max(width, l.width);
  const std::int64_t height = std::int64_t(lines.size()) * lineHeight;
  const int answer = PIX_SaturateInt(height);
  if (format & TextMeasureOnly) {
    rect = PIX_RectAt(rect.left, rect.top, width, height);
    return answer;
  }
  if (!target || !target->PixelData()) return 0;

  std::int64_t top = rect.top;
  if (format & TextVCenter) top = rect.top + (rect.Height() - height) / 2;
  else if (format & TextBottom) top = rect.bottom - height;
  PIX_Rect clip = PIX_BoundsOf(*target);
  if (!(format & TextNoClip)) clip = PIX_ClipRect(clip, rect);
  if (clip.HasNoArea()) return answer;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    std::int64_t x = rect.left;
    if (format & TextCenter) x = rect.left + (rect.Width() - line.width) / 2;
    else if (format & TextRight) x = rect.right - line.width;
    const std::int64_t y = top + std::int64_t(i) * lineHeight;
    if (colours.backgroundMode == 2) {
      const PIX_Rect back = PIX_ClipRect(PIX_RectAt(x, y, line.width, lineHeight), clip);
      if (!back.HasNoArea())
        PIX_FillRectangle(target, back.left, back.top, int(back.Width()), int(back.Height()),
                          colours.background, 1.0f, BlitCopy);
    }
    for (char32_t c : line.text) {
      if (!LoadGlyph(f, c, true)) continue;
      const FT_GlyphSlot slot = f.face->glyph;
      DrawGlyphBitmap(*target, slot->bitmap, x + slot->bitmap_left, y + f.ascent - slot->bitmap_top,
                      clip, colours.text);
      x += (slot->advance.x + 32) >> 6;
    }
  }
  return answer;
}

}  // namespace

int DrawWide(PIX_IBitmap* target, void* font, const char16_t* text, int length, PIX_Rect& rect,
             unsigned format, const TextColours& colours) {
  if (!font || !text || length < 0) return 0;
  std::u32string code;
  code.reserve(length);
  for (int i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    code.push_back(c);
  }
  return DrawCodePoints(target, *FontOf(font), code, rect, format, colours);
}

// Single bytes are read as Latin-1, the stand-in's only code page.
int DrawBytes(PIX_IBitmap* target, void* font, const char* text, int length, PIX_Rect& rect,
              unsigned format, const TextColours& colours) {
  if (!font || !text || length < 0) return 0;
  std::u32string code(text, text + length);
  for (char32_t& c : code) c &= 0xFF;
  return DrawCodePoints(target, *FontOf(font), code, rect, format, colours);
}

int LineHeight(PIX_IBitmap*, void* font) {
  if (!font) return 0;
  return FontOf(font)->ascent + FontOf(font)->descent;
}

int Utf8ToWide(const char* text, int length, char16_t* out, int capacity) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  int units = 0;
  for (int i = 0; i < length;) {
    const unsigned lead = s[i];
    int extra;
    char32_t code;
    if (lead < 0x80) extra = 0, code = lead;
    else if (lead >= 0xC2 && lead < 0xE0) extra = 1, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead < 0xF0) extra = 2, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, code = lead & 0x07;
    else return 0;
    if (extra > length - 1 - i) return 0;
    for (int k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return 0;
      code = (code << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are invalid.
    static const char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[extra] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return 0;
    i += extra + 1;
    const int need = code >= 0x10000 ? 2 : 1;
    if (out && units + need <= capacity) {
      if (need == 2) {
        out[units] = char16_t(0xD800 + ((code - 0x10000) >> 10));
        out[units + 1] = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        out[units] = char16_t(code);
      }
    }
    units += need;
  }
  return units;
}

bool RunningUnderWine() { return false; }

}  // namespace pixtext
