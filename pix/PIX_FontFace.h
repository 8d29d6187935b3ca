#pragma once

// The platform font object behind a cached font, created with the argument
// list of Win32 CreateFontA. On Windows it is an HFONT; elsewhere it is our
// stand-in (FreeType renders, fontconfig resolves the face name, falling back
// to an installed face of the same kind).
struct PIX_FontSpec {
  int height = 0;  // > 0: cell height (ascent + descent); < 0: em height; 0: default
  int width = 0;
  int escapement = 0;   // tenths of a degree
  int orientation = 0;  // tenths of a degree
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charSet = 0;
  int outPrecision = 0;
  int clipPrecision = 0;
  int quality = 0;  // CreateFontA values: 3 non-antialiased, 4 antialiased, 5 ClearType
  int pitchAndFamily = 0;
  const char* faceName = "";
};

// Any thread. Null when the font cannot be made.
void* PIX_CreateFont(const PIX_FontSpec& spec);
// Any thread; the font must no longer be in use. Null is ignored.
void PIX_DeleteFont(void* font);
// Once no font is left (module unload): lets go of the font library the
// fonts were made with (FreeType where there is no GDI); the next
// PIX_CreateFont makes it again. Any thread.
void PIX_ReleaseFontLibrary();
// Whether that library is made now (always false with GDI). Any thread.
bool PIX_FontLibraryHeld();
