#pragma once
#include <cstddef>
#include <cstdint>

#include "pix/PIX_Rect.h"

// Value types shared by the editor core, its controls, its window backends and
// the text drawing. Plain records: no lock, no ownership.

class PIX_IBitmap;
class PIX_CachedFont;

// Editor rectangle in pixels, origin at the top left; right and bottom are
// exclusive. The bitmap library's rectangle with the editor's own rules on
// top: only (0, 0, 0, 0) counts as empty, and touching on the right or bottom
// edge counts as overlap. Width and Height are those of PIX_Rect (64-bit).
struct IRect : PIX_Rect {
  bool Empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool Contains(int x, int y) const {
    return !Empty() && left <= x && x < right && top <= y && y < bottom;
  }
  // The redraw and hit rules depend on this exact test.
  bool Overlaps(const IRect& b) const {
    return !Empty() && !b.Empty() && right >= b.left && left < b.right && bottom >= b.top &&
           top < b.bottom;
  }
  // (0, 0, 0, 0) unless the two overlap by the rule above.
  IRect Intersect(const IRect& b) const {
    if (!Overlaps(b)) return IRect{};
    return IRect{PIX_ClipRect(*this, b)};
  }
  // The box around both, for dirty and exposed areas; an empty rectangle
  // adds nothing.
  IRect Union(const IRect& b) const {
    if (Empty()) return b;
    if (b.Empty()) return *this;
    return IRect{left < b.left ? left : b.left, top < b.top ? top : b.top,
                 right > b.right ? right : b.right, bottom > b.bottom ? bottom : b.bottom};
  }
};

// IRect adds rules, never data: it stays four 32-bit ints in this order.
static_assert(sizeof(IRect) == 16, "IRect is four 32-bit ints");
static_assert(offsetof(IRect, left) == 0 && offsetof(IRect, top) == 4 &&
                  offsetof(IRect, right) == 8 && offsetof(IRect, bottom) == 12,
              "IRect edges in the order left, top, right, bottom");

// Colour channels 0..255, in the order A, R, G, B.
struct IColour {
  int32_t A = 255;
  int32_t R = 0;
  int32_t G = 0;
  int32_t B = 0;

  uint32_t Packed() const {
    return (uint32_t(A & 255) << 24) | (uint32_t(R & 255) << 16) | (uint32_t(G & 255) << 8) |
           uint32_t(B & 255);
  }
  static IColour OpaqueBlack() { return IColour{255, 0, 0, 0}; }
  static IColour OpaqueWhite() { return IColour{255, 255, 255, 255}; }
};

// The editor's view of a loaded image. The bitmap belongs to the process-wide
// image cache; a view without a bitmap draws nothing.
struct IBitmapView {
  PIX_IBitmap* bitmap = nullptr;
  // The same image at twice the size, drawn at scale 2 and resampled for
  // other scales above 1; null when the module carries none.
  PIX_IBitmap* doubled = nullptr;
  // The resource the view was loaded from (keys the resampled frames); -1
  // for none.
  int resourceId = -1;
  int width = 0;
  int height = 0;
  int frameCount = 1;
  bool framesSideBySide = false;

  // A frame count below 1 counts as 1.
  int FrameWidth() const { return framesSideBySide ? width / Frames() : width; }
  int FrameHeight() const { return framesSideBySide ? height : height / Frames(); }
  int Frames() const { return frameCount < 1 ? 1 : frameCount; }
  // One frame's rectangle with its top-left corner at (x, y).
  IRect FrameRectAt(int x, int y) const {
    return IRect{PIX_RectAt(x, y, FrameWidth(), FrameHeight())};
  }
};

// Any value not listed draws as BlendNormal.
enum BlendMethod : int { BlendNormal = 0, BlendOpaque = 1, BlendAdd = 2, BlendDodge = 3 };

struct IBlendSpec {
  int method = BlendNormal;
  float weight = 1.0f;
};

enum TextStyleKind : int { StyleNormal = 0, StyleBold = 1, StyleItalic = 2 };
// Any value other than these aligns right.
enum TextAlign : int { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

struct ITextStyle {
  char faceName[32] = "Verdana";
  int size = 12;
  IColour colour = IColour::OpaqueBlack();
  IColour entryBackground = IColour::OpaqueWhite();
  IColour entryForeground = IColour::OpaqueBlack();
  int style = StyleNormal;
  int alignment = AlignCenter;
  int orientation = 0;                   // degrees of rotation
  int quality = 0;                       // 0 default, 1 non-antialiased, 2 antialiased, 3 ClearType
  PIX_CachedFont* cachedFont = nullptr;  // filled on first use, not owned
};

// Buttons and modifier keys held during a mouse event.
struct MouseModifiers {
  bool left = false;
  bool right = false;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// Whether a text call draws or only measures the text's box.
enum class TextPass { Draw, Measure };
