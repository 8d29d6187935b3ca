#pragma once

#include "pix/PIX_IBitmap.h"
#include "pix/PIX_MemBitmap.h"

// Resamples `src` into `dst` (sized to dstWidth x dstHeight) with a
// separable Catmull-Rom filter, widened by the ratio when shrinking so that
// every source pixel contributes: sharp without the ringing of longer
// windows. Destination pixel (i, j) samples the source at
//   ((i + 0.5 + offsetX) / scale - 0.5, (j + 0.5 + offsetY) / scale - 0.5),
// so an offset places the result at a fractional position. Colours are
// filtered premultiplied by alpha, so transparent surroundings never bleed
// into edges; the source's borders extend outwards. False (dst untouched or
// empty) without pixels or for a size out of range. Any thread owning dst.
bool PIX_Resample(const PIX_IBitmap& src, PIX_MemBitmap* dst, int dstWidth, int dstHeight,
                  double scale, double offsetX, double offsetY);
