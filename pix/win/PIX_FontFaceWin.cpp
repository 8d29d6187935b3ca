// Fonts on Windows are GDI fonts.
#include <windows.h>

#include "pix/PIX_FontFace.h"

void* PIX_CreateFont(const PIX_FontSpec& s) {
  return CreateFontA(s.height, s.width, s.escapement, s.orientation, s.weight,
                     s.italic ? TRUE : FALSE, s.underline ? TRUE : FALSE,
                     s.strikeOut ? TRUE : FALSE, DWORD(s.charSet), DWORD(s.outPrecision),
                     DWORD(s.clipPrecision), DWORD(s.quality), DWORD(s.pitchAndFamily),
                     s.faceName ? s.faceName : "");
}

void PIX_DeleteFont(void* font) {
  if (font) DeleteObject(static_cast<HFONT>(font));
}

// GDI is the system's: there is no library of ours to let go.
void PIX_ReleaseFontLibrary() {}
bool PIX_FontLibraryHeld() { return false; }
