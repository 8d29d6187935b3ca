#pragma once

// Our stand-in for a GDI font where there is no GDI: a FreeType face at a
// pixel size, with the cell metrics GDI would report.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

struct FreeTypeFont {
  FT_Face face = nullptr;
  int ascent = 0;   // pixels above the baseline (tmAscent)
  int descent = 0;  // pixels below it (tmDescent)
  FT_Int32 loadFlags = FT_LOAD_DEFAULT;
  bool monochrome = false;  // NONANTIALIASED_QUALITY
};

// The module's FreeType library (made on first use; the caller holds
// FreeTypeLock) and the lock around creating and releasing faces (FreeType
// asks for one per library). The lock is never destroyed; the library goes
// with PIX_ReleaseFontLibrary.
FT_Library SharedFreeType();
std::mutex& FreeTypeLock();
