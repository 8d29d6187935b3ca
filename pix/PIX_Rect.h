#pragma once

#include <cstddef>
#include <cstdint>

// A rectangle of pixels; right and bottom are exclusive. The edges may hold
// any int, also inverted or at INT_MIN/INT_MAX: everything below is counted
// in 64 bits, so no combination of edges wraps around. Plain value, no lock.
struct PIX_Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  // right - left of two ints does not always fit an int.
  std::int64_t Width() const { return std::int64_t(right) - left; }
  std::int64_t Height() const { return std::int64_t(bottom) - top; }
  // No pixel lies inside: a zero or negative extent.
  bool HasNoArea() const { return right <= left || bottom <= top; }

  bool operator==(const PIX_Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const PIX_Rect& o) const { return !(*this == o); }
};

// Four 32-bit edges in this order, the editor's rectangle (IRect) included.
static_assert(sizeof(PIX_Rect) == 16, "four 32-bit edges");
static_assert(offsetof(PIX_Rect, left) == 0 && offsetof(PIX_Rect, top) == 4 &&
                  offsetof(PIX_Rect, right) == 8 && offsetof(PIX_Rect, bottom) == 12,
              "edges in the order left, top, right, bottom");

// v limited to the range of an int.
inline std::int32_t PIX_SaturateInt(std::int64_t v) {
  return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : std::int32_t(v));
}

// The pixels inside both; HasNoArea() when they share none.
inline PIX_Rect PIX_ClipRect(const PIX_Rect& a, const PIX_Rect& b) {
  return PIX_Rect{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                  a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

// The rectangle with these edges, each limited to the int range. Limiting an
// edge never changes what the rectangle has in common with any int
// rectangle, so the result is exact for clipping, and exact as coordinates
// whenever the edges fit. Arguments are sums of a few ints (within +-2^62).
inline PIX_Rect PIX_RectOfEdges(std::int64_t left, std::int64_t top, std::int64_t right,
                                std::int64_t bottom) {
  return PIX_Rect{PIX_SaturateInt(left), PIX_SaturateInt(top), PIX_SaturateInt(right),
                  PIX_SaturateInt(bottom)};
}

// The rectangle at (x, y) of the given size, limited as PIX_RectOfEdges.
inline PIX_Rect PIX_RectAt(std::int64_t x, std::int64_t y, std::int64_t width,
                           std::int64_t height) {
  return PIX_RectOfEdges(x, y, x + width, y + height);
}

// r moved by (dx, dy), limited as PIX_RectOfEdges.
inline PIX_Rect PIX_OffsetRect(const PIX_Rect& r, std::int64_t dx, std::int64_t dy) {
  return PIX_RectOfEdges(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// The part of `area` that lands inside `bounds` when moved by (dx, dy): the
// clip of a copy from one bitmap's coordinates into another's. Moving the
// result by (dx, dy) is exact whenever it has an area.
inline PIX_Rect PIX_ClipMoved(const PIX_Rect& area, std::int64_t dx, std::int64_t dy,
                              const PIX_Rect& bounds) {
  return PIX_ClipRect(area, PIX_OffsetRect(bounds, -dx, -dy));
}
