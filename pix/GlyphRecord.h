#pragma once

#include <cstdint>

// One glyph of a cached font. coverageOffset is the offset into the font's
// coverage store plus one: 0 means not rendered yet, kGlyphEmpty that the
// glyph draws nothing and takes no space. width x height is the stored
// coverage map (turned for vertical fonts); the map's first column lies
// xOffset pixels before the pen along the advance.
struct GlyphRecord {
  static constexpr std::int32_t kGlyphEmpty = -1;

  std::int32_t coverageOffset = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t advance = 0;
  std::int32_t codePoint = 0;
  std::int32_t xOffset = 0;
};
