#pragma once

#include "framework/graphics/IGraphicsTypes.h"

class PIX_IBitmap;
class PIX_CachedFont;

// The editor's text: the process-wide font cache and drawing or measuring a
// string in a text style. IGraphics::FindTextFont, DrawTextInRect and
// MeasureText are these.

// The cached font for the style: the first font created for its size,
// orientation, style and face (colour, alignment and quality are not part of
// the key). Stored in style.cachedFont. Null when no font can be made; then
// nothing is cached and the next call tries again.
// Thread: any; the cache's mutex is held only while searching or appending,
// and a font made by a thread that lost a race is discarded, so every caller
// gets the first font of its key.
PIX_CachedFont* FindTextFontForStyle(ITextStyle& style);

// Number of fonts in the cache. Any thread.
int TextFontCacheSize();

// Deletes every cached font and lets go of the font library. Runs by itself
// when the module is unloaded (or the process ends), when no editor of the
// module is left to hold a style that points into the cache. Any thread
// holding no font-cache or text lock, with no editor of the module alive.
void ReleaseTextFonts();

// Draw: the text in `rect` of `surface` (a copy of rect is used), aligned by
// the style, clipped to nothing but the surface, with the colour's alpha when
// it is below 255. Measure: rect's right and bottom (and for centred or
// right-aligned styles its left) become the text's box placed in rect.
// False only when no font can be made; null or empty text does nothing.
// Thread: the editor's window thread (any thread holding no font-cache lock).
bool DrawStyledText(PIX_IBitmap* surface, ITextStyle& style, const char* text, IRect& rect,
                    TextPass pass);
