// The rectangle helpers against a reference worked out in 128 bits, over
// every combination of edges at and around the int limits: no answer may
// wrap around, and limited (saturated) edges must never change what a
// rectangle shares with another.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "pix/PIX_MemBitmap.h"
#include "pix/PIX_Rect.h"

namespace {

using Wide = __int128;

// A rectangle in the reference arithmetic, edges unbounded.
struct WideRect {
  Wide left, top, right, bottom;
  bool NoArea() const { return right <= left || bottom <= top; }
};

WideRect WideOf(const PIX_Rect& r) { return WideRect{r.left, r.top, r.right, r.bottom}; }

WideRect WideClip(const WideRect& a, const WideRect& b) {
  return WideRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
}

WideRect WideMove(const WideRect& r, Wide dx, Wide dy) {
  return WideRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Same pixels: both without any, or the very same edges.
void ExpectSamePixels(const WideRect& want, const PIX_Rect& got) {
  if (want.NoArea()) {
    EXPECT_TRUE(got.HasNoArea());
    return;
  }
  ASSERT_FALSE(got.HasNoArea());
  EXPECT_EQ(Wide(got.left), want.left);
  EXPECT_EQ(Wide(got.top), want.top);
  EXPECT_EQ(Wide(got.right), want.right);
  EXPECT_EQ(Wide(got.bottom), want.bottom);
}

std::string Describe(const PIX_Rect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

const int kEdges[] = {INT_MIN, INT_MIN + 1, -7, 0, 3, INT_MAX - 1, INT_MAX};
const std::int64_t kShifts[] = {0,
                                1,
                                -1,
                                INT_MAX,
                                INT_MIN,
                                std::int64_t(INT_MAX) + 5,
                                std::int64_t(INT_MIN) - 5,
                                std::int64_t(UINT32_MAX),
                                -std::int64_t(UINT32_MAX)};

// Every rectangle whose edges come from kEdges (inverted ones included).
std::vector<PIX_Rect> AllRects() {
  std::vector<PIX_Rect> all;
  for (int l : kEdges)
    for (int t : kEdges)
      for (int r : kEdges)
        for (int b : kEdges) all.push_back(PIX_Rect{l, t, r, b});
  return all;
}

// Edges a test bitmap or clip rectangle has: well inside the int range.
std::vector<PIX_Rect> BoundsRects() {
  return {PIX_Rect{0, 0, 6, 5}, PIX_Rect{-3, 2, 4, 9}, PIX_Rect{INT_MIN, INT_MIN, 0, 0},
          PIX_Rect{0, 0, INT_MAX, INT_MAX}, PIX_Rect{INT_MIN, -1, INT_MAX, 1}};
}

TEST(PixRect, ExtentsAndAreaAtTheIntLimits) {
  for (const PIX_Rect& r : AllRects()) {
    SCOPED_TRACE(Describe(r));
    const WideRect w = WideOf(r);
    EXPECT_EQ(Wide(r.Width()), w.right - w.left);
    EXPECT_EQ(Wide(r.Height()), w.bottom - w.top);
    EXPECT_EQ(r.HasNoArea(), w.NoArea());
  }
}

TEST(PixRect, ClipIsTheIntersection) {
  const std::vector<PIX_Rect> all = AllRects();
  // Every pair of a thinned set, and each rectangle against itself.
  for (std::size_t i = 0; i < all.size(); i += 7) {
    for (std::size_t j = 0; j < all.size(); j += 11) {
      SCOPED_TRACE(Describe(all[i]) + " and " + Describe(all[j]));
      ExpectSamePixels(WideClip(WideOf(all[i]), WideOf(all[j])), PIX_ClipRect(all[i], all[j]));
    }
    ExpectSamePixels(WideOf(all[i]), PIX_ClipRect(all[i], all[i]));
  }
}

struct NamedClip {
  const char* name;
  PIX_Rect a, b, expected;
  bool hasArea;
};

// The cases a clip must get right by name; `expected` is checked when there
// is an area.
const NamedClip kNamedClips[] = {
    {"contained", {0, 0, 10, 10}, {2, 3, 5, 7}, {2, 3, 5, 7}, true},
    {"overlapping corner", {0, 0, 10, 10}, {5, 6, 20, 20}, {5, 6, 10, 10}, true},
    {"touching on the right", {0, 0, 10, 10}, {10, 0, 20, 10}, {}, false},
    {"touching below", {0, 0, 10, 10}, {0, 10, 10, 20}, {}, false},
    {"disjoint", {0, 0, 10, 10}, {-20, -20, -10, -10}, {}, false},
    {"zero width", {0, 0, 0, 10}, {-5, -5, 5, 5}, {}, false},
    {"negative width", {10, 0, 0, 10}, {0, 0, 10, 10}, {}, false},
    {"whole int plane with a bitmap",
     {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
     {0, 0, 6, 5},
     {0, 0, 6, 5},
     true},
    {"last int column",
     {INT_MAX - 1, 0, INT_MAX, 1},
     {0, 0, INT_MAX, INT_MAX},
     {INT_MAX - 1, 0, INT_MAX, 1},
     true},
};

TEST(PixRect, NamedClips) {
  for (const NamedClip& c : kNamedClips) {
    SCOPED_TRACE(c.name);
    const PIX_Rect got = PIX_ClipRect(c.a, c.b);
    EXPECT_EQ(got.HasNoArea(), !c.hasArea);
    if (c.hasArea) {
      EXPECT_EQ(got, c.expected) << Describe(got);
    }
    // The order of the two does not matter.
    EXPECT_EQ(PIX_ClipRect(c.b, c.a), got);
  }
}

TEST(PixRect, LimitedEdgesClipExactly) {
  for (const PIX_Rect& r : AllRects()) {
    for (std::int64_t dx : kShifts) {
      for (std::int64_t dy : {std::int64_t(0), std::int64_t(INT_MIN) - 5, std::int64_t(7)}) {
        SCOPED_TRACE(Describe(r) + " moved by " + std::to_string(dx) + ", " + std::to_string(dy));
        const WideRect moved = WideMove(WideOf(r), dx, dy);
        const PIX_Rect got = PIX_OffsetRect(r, dx, dy);
        // Moved edges that fit are exact; the rest sit at the limit.
        const auto limited = [](Wide v) {
          return v < INT_MIN ? Wide(INT_MIN) : (v > INT_MAX ? Wide(INT_MAX) : v);
        };
        EXPECT_EQ(Wide(got.left), limited(moved.left));
        EXPECT_EQ(Wide(got.bottom), limited(moved.bottom));
        for (const PIX_Rect& b : BoundsRects())
          ExpectSamePixels(WideClip(moved, WideOf(b)), PIX_ClipRect(got, b));
        // A rectangle given by corner and size clips the same way.
        const PIX_Rect at =
            PIX_RectAt(std::int64_t(r.left) + dx, std::int64_t(r.top) + dy, r.Width(), r.Height());
        EXPECT_EQ(at, got);
      }
    }
  }
}

TEST(PixRect, ClipMovedKeepsWhatLandsInside) {
  for (const PIX_Rect& area : AllRects()) {
    for (std::int64_t dx : kShifts) {
      for (const PIX_Rect& bounds : BoundsRects()) {
        SCOPED_TRACE(Describe(area) + " by " + std::to_string(dx) + " into " + Describe(bounds));
        const std::int64_t dy = -dx / 2;
        const PIX_Rect got = PIX_ClipMoved(area, dx, dy, bounds);
        const WideRect landed = WideClip(WideMove(WideOf(area), dx, dy), WideOf(bounds));
        // What is kept, moved, is exactly what lands inside the bounds.
        ExpectSamePixels(landed, PIX_OffsetRect(got, dx, dy));
        ExpectSamePixels(WideMove(landed, -Wide(dx), -Wide(dy)), got);
      }
    }
  }
}

TEST(PixRect, BoundsOfABitmap) {
  PIX_MemBitmap b;
  b.SetSize(7, 3);
  EXPECT_EQ(PIX_BoundsOf(b), (PIX_Rect{0, 0, 7, 3}));
  PIX_MemBitmap none;
  EXPECT_TRUE(PIX_BoundsOf(none).HasNoArea());
}

}  // namespace
