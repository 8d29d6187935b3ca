#pragma once

// The PNG row filters undone, and decoded 8-bit RGB or RGBA rows turned into
// Pixel32, for the frame-by-frame strip decoder. Four channels are predicted
// at once with SSE2 (the x86-64 baseline), one pixel after another as the
// filters require. Pure functions: any thread.

#include <cstdint>

#include "pix/Pixel32.h"

namespace pngrows {

// Bytes the row buffers handed to UnfilterRow need after their last pixel:
// a 3-byte pixel is read and written as four.
constexpr int kRowSlack = 1;

// Undoes the filter named by `row[0]` on the `rowBytes` bytes after it, in
// place, with `bpp` (3 or 4) bytes per pixel. `prior` is the row above,
// already unfiltered, or null for a row without one, which may then use only
// None or Sub. False for an unknown filter or one that needs a missing row.
bool UnfilterRow(std::uint8_t* row, const std::uint8_t* prior, int rowBytes, int bpp);

// `pixels` pixels of R, G, B, A (bpp 4) or R, G, B (bpp 3, made opaque) as
// Pixel32.
void ConvertRow(const std::uint8_t* in, Pixel32* out, int pixels, int bpp);

// The pixels [*first, *last) of a row of `pixels` R, G, B, A pixels outside
// which every pixel is 0 in all four bytes; first = last = 0 when all are.
void NonzeroSpan(const std::uint8_t* rgba, int pixels, int* first, int* last);

}  // namespace pngrows
