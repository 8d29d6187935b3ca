// Text drawing hooks. Until the text drawing library is linked here, no font
// can be had: FindTextFont answers null and DrawTextInRect / MeasureText
// answer false, the failure path for a font that cannot be created.
#include "framework/graphics/IGraphics.h"

bool IGraphics::DrawTextInRect(ITextStyle&, const char* text, IRect&, TextPass) {
  // Null or empty text draws nothing and succeeds, with or without a font.
  if (!text || !*text) return true;
  return false;
}

PIX_CachedFont* IGraphics::FindTextFont(ITextStyle&) { return nullptr; }
