#pragma once

// The small platform layer under PIX_CachedFont: what it needs of GDI's text
// calls. On Windows these are DrawTextW / DrawTextA into a bitmap's device
// context, GetTextMetricsA, MultiByteToWideChar and the registry; elsewhere
// our FreeType stand-in draws straight into the bitmap's pixels. Everything
// above (caches, flags, layout, blending) is shared.
// Thread: the caller holds PIX_TextLock.

#include "pix/PIX_IBitmap.h"
#include "pix/PIX_Rect.h"

namespace pixtext {

struct TextColours {
  Pixel32 text = 0;
  Pixel32 background = 0;
  int backgroundMode = 1;  // 1 transparent, 2 opaque
};

// DrawText of UTF-16 text (DrawTextW) or of single-byte text (DrawTextA) in
// `rect` with Win32 DrawText format flags; with TextMeasureOnly the text's
// box is left in rect and nothing is drawn. `target` is a bitmap with a
// device context on Windows; our stand-in draws into any bitmap's pixels.
// Answers the text height, 0 on failure (also without a usable target;
// measuring needs one only on Windows).
int DrawWide(PIX_IBitmap* target, void* font, const char16_t* text, int length, PIX_Rect& rect,
             unsigned format, const TextColours& colours);
int DrawBytes(PIX_IBitmap* target, void* font, const char* text, int length, PIX_Rect& rect,
              unsigned format, const TextColours& colours);

// The font's cell height (tmHeight); `target` is a bitmap DrawWide accepts.
int LineHeight(PIX_IBitmap* target, void* font);

// Strict UTF-8 to UTF-16 (MultiByteToWideChar with MB_ERR_INVALID_CHARS):
// answers the number of units (written when out is given and they fit in
// capacity), 0 when the text holds an invalid sequence.
int Utf8ToWide(const char* text, int length, char16_t* out, int capacity);

// Whether the process runs under Wine (a registry key Wine creates). Asked
// once per process by the caller.
bool RunningUnderWine();

}  // namespace pixtext
