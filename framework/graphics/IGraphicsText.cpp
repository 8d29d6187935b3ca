// Text in the editor: the process-wide font cache and styled text drawing.
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/TextFontCache.h"
#include "pix/PIX_SysBitmap.h"

bool IGraphics::DrawTextInRect(ITextStyle& style, const char* text, IRect& rect, TextPass pass) {
  // Before PrepareDrawSurface there is nothing to draw into; measuring needs
  // no surface.
  if (EditorScale() == 1.0 && OriginX() == 0 && OriginY() == 0)
    return DrawStyledText(surface_.get(), style, text, rect, pass);
  // At another scale the text is set at the scaled size (its own font, not
  // stretched pixels) into the scaled rectangle; a measured box comes back in
  // logical pixels.
  ITextStyle scaled = style;
  scaled.size = ScaledLength(style.size);
  scaled.cachedFont = nullptr;
  IRect area = ToWindow(rect);
  const bool ok = DrawStyledText(surface_.get(), scaled, text, area, pass);
  if (pass == TextPass::Measure) rect = ToLogical(area);
  return ok;
}

PIX_CachedFont* IGraphics::FindTextFont(ITextStyle& style) { return FindTextFontForStyle(style); }
