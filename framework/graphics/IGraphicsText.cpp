// Text in the editor: the process-wide font cache and styled text drawing.
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/TextFontCache.h"
#include "pix/PIX_SysBitmap.h"

bool IGraphics::DrawTextInRect(ITextStyle& style, const char* text, IRect& rect, TextPass pass) {
  // Before PrepareDrawSurface there is nothing to draw into; measuring needs
  // no surface.
  return DrawStyledText(surface_.get(), style, text, rect, pass);
}

PIX_CachedFont* IGraphics::FindTextFont(ITextStyle& style) { return FindTextFontForStyle(style); }
