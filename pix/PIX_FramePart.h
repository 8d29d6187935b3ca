#pragma once

#include "pix/PIX_Rect.h"
#include "pix/Pixel32.h"

// The part of a filmstrip frame that holds anything: outside `box` (in the
// frame's own coordinates) every pixel of the frame is 0, transparent black,
// which a blit that weighs the source by its alpha leaves out anyway. Kept
// alone, the transparent margins around a control's picture cost neither
// memory nor drawing.
struct PIX_FramePart {
  Pixel32* first = nullptr;  // the pixel at (box.left, box.top)
  int span = 0;              // pixels from one row to the next
  PIX_Rect box;              // all 0 when the whole frame is transparent black
};
