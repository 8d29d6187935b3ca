// Fonts where there is no GDI: fontconfig picks the installed face that best
// matches the name, weight and slant (an absent "Verdana" becomes the
// system's sans face), FreeType opens it at the CreateFontA height.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "pix/PIX_FontFace.h"
#include "pix/linux/FreeTypeFont.h"

std::mutex& FreeTypeLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

namespace {
// Made on the first font, let go by PIX_ReleaseFontLibrary. FreeTypeLock.
FT_Library gLibrary = nullptr;
}  // namespace

FT_Library SharedFreeType() {
  if (!gLibrary && FT_Init_FreeType(&gLibrary) != 0) gLibrary = nullptr;
  return gLibrary;
}

bool PIX_FontLibraryHeld() {
  std::lock_guard<std::mutex> lock(FreeTypeLock());
  return gLibrary != nullptr;
}

void PIX_ReleaseFontLibrary() {
  std::lock_guard<std::mutex> lock(FreeTypeLock());
  if (gLibrary) FT_Done_FreeType(gLibrary);
  gLibrary = nullptr;
}

namespace {

// The face file fontconfig picks for these font arguments, or an empty path
// when it has none.
bool MatchFace(const PIX_FontSpec& spec, std::string& file, int& index) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  if (spec.faceName && spec.faceName[0])
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(spec.faceName));
  FcPatternAddInteger(pattern, FC_WEIGHT, spec.weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, spec.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  int faceIndex = 0;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (found) {
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
    index = faceIndex;
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace

void* PIX_CreateFont(const PIX_FontSpec& spec) {
  std::lock_guard<std::mutex> lock(FreeTypeLock());
  FT_Library library = SharedFreeType();
  std::string file;
  int index = 0;
  if (!library || !MatchFace(spec, file, index)) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &face) != 0) return nullptr;

  // CreateFontA heights: positive is the cell (ascent + descent), negative
  // the em; 0 asks for the default. Absurd sizes are limited.
  const long height = std::min(std::abs((long)spec.height), 4096L);
  FT_Error error;
  if (spec.height < 0) {
    error = FT_Set_Pixel_Sizes(face, 0, FT_UInt(height));
  } else {
    FT_Size_RequestRec request = {};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = (spec.height == 0 ? 16 : height) * 64;
    error = FT_Request_Size(face, &request);
  }
  if (error != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  auto* font = new FreeTypeFont;
  font->face = face;
  font->ascent = int((face->size->metrics.ascender + 63) >> 6);
  font->descent = int((-face->size->metrics.descender + 63) >> 6);
  font->monochrome = spec.quality == 3;
  font->loadFlags = font->monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
  return font;
}

void PIX_DeleteFont(void* font) {
  if (!font) return;
  std::lock_guard<std::mutex> lock(FreeTypeLock());
  auto* f = static_cast<FreeTypeFont*>(font);
  FT_Done_Face(f->face);
  delete f;
}
