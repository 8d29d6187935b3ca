// The editor's rectangle rules (only all-zero is empty, touching on the right
// or bottom edge overlaps) and drawing at coordinates near the int limits,
// where a frame's corner and the visible area lie more than an int apart.
#include <gtest/gtest.h>

#include <climits>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsOffscreen.h"
#include "pix/PIX_FillRectangle.h"
#include "pix/PIX_SysBitmap.h"
#include "tests/pix/PixTestBitmaps.h"

namespace {

struct RuleCase {
  const char* name;
  IRect a, b;
  bool overlaps;
  IRect intersection;
};

const RuleCase kRules[] = {
    {"inside", {0, 0, 10, 10}, {2, 2, 4, 4}, true, {2, 2, 4, 4}},
    {"b touches a's right edge", {0, 0, 10, 10}, {10, 0, 20, 10}, true, {10, 0, 10, 10}},
    {"b touches a's bottom edge", {0, 0, 10, 10}, {0, 10, 10, 20}, true, {0, 10, 10, 10}},
    {"b touches a's left edge", {10, 0, 20, 10}, {0, 0, 10, 10}, false, {}},
    {"b touches a's top edge", {0, 10, 10, 20}, {0, 0, 10, 10}, false, {}},
    {"disjoint", {0, 0, 10, 10}, {30, 30, 40, 40}, false, {}},
    {"all zero is empty", {}, {-5, -5, 5, 5}, false, {}},
    {"zero width away from the origin is not empty",
     {3, 0, 3, 10},
     {0, 0, 10, 10},
     true,
     {3, 0, 3, 10}},
    {"whole int plane", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-1, -1, 1, 1}, true, {-1, -1, 1, 1}},
    {"at the int corners",
     {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
     {INT_MIN, INT_MIN, INT_MAX - 1, INT_MAX - 1},
     false,
     {}},
};

TEST(EditorRect, OverlapAndIntersectionRules) {
  for (const RuleCase& c : kRules) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.Overlaps(c.b), c.overlaps);
    EXPECT_EQ(c.a.Intersect(c.b), c.intersection);
  }
}

TEST(EditorRect, EmptyContainsAndUnion) {
  EXPECT_TRUE(IRect{}.Empty());
  EXPECT_FALSE((IRect{0, 0, 0, 1}.Empty()));
  EXPECT_FALSE((IRect{}.Contains(0, 0)));
  const IRect r{INT_MIN, -3, INT_MAX, 4};
  EXPECT_TRUE(r.Contains(INT_MIN, -3));
  EXPECT_FALSE(r.Contains(INT_MAX, 0));
  EXPECT_FALSE(r.Contains(0, 4));
  EXPECT_EQ(r.Width(), std::int64_t(UINT32_MAX));
  // An empty rectangle adds nothing to a dirty area.
  EXPECT_EQ(IRect{}.Union(r), r);
  EXPECT_EQ(r.Union(IRect{}), r);
  EXPECT_EQ((IRect{0, 0, 2, 2}.Union(IRect{5, -1, 6, 1})), (IRect{0, -1, 6, 2}));
  // A frame placed near the int limit ends at the limit instead of wrapping.
  IBitmapView view;
  view.width = 10;
  view.height = 10;
  EXPECT_EQ(view.FrameRectAt(INT_MAX - 3, 0), (IRect{INT_MAX - 3, 0, INT_MAX, 10}));
}

// Draws one frame of its view with its own rectangle as the destination.
class FrameControl : public IControl {
 public:
  FrameControl(const IRect& r, const IBitmapView& view, int srcX)
      : IControl(nullptr, r, -1, IBlendSpec{BlendOpaque, 1.0f}), view_(view), srcX_(srcX) {}
  bool Paint(IGraphics& g) override { return g.DrawBitmapFrame(view_, Rect(), srcX_, 0, nullptr); }

 private:
  IBitmapView view_;
  int srcX_;
};

struct FarCase {
  const char* name;
  IRect dest;
  int srcX;
  // Surface columns that show the image, and the image column at the first;
  // none when firstShown is -1.
  int firstShown, lastShown, fromColumn;
};

constexpr int kImageW = 4, kImageH = 3, kSurfaceW = 6;

const FarCase kFarCases[] = {
    {"plain", {1, 0, 5, 3}, 0, 1, 4, 0},
    {"source offset", {0, 0, 6, 3}, 2, 0, 1, 2},
    // The corner lies 2^31 left of the area: column 0 shows image column
    // INT_MAX - INT_MIN, no pixel of the image, though int arithmetic wraps
    // it to -1.
    {"source past the int range", {INT_MIN, 0, 4, 3}, INT_MAX, -1, -1, 0},
    // Here the same distance brings column 0 back to image column 2.
    {"far corner mapping into the image", {INT_MIN, 0, 4, 3}, INT_MIN + 2, 0, 1, 2},
};

TEST(EditorRect, FramesWithFarCornersDrawTheRightPixels) {
  PIX_MemBitmap image;
  image.SetSize(kImageW, kImageH);
  pixtest::FillTagged(image);
  for (bool sideBySide : {true, false}) {
    for (const FarCase& c : kFarCases) {
      SCOPED_TRACE(testing::Message() << c.name << (sideBySide ? ", side by side" : ", stacked"));
      IGraphicsOffscreen g(nullptr, kSurfaceW, kImageH, 25);
      g.PrepareDrawSurface();
      ASSERT_NE(g.DrawSurface(), nullptr);
      PIX_FillRectangle(g.DrawSurface(), 0, 0, kSurfaceW, kImageH, 0, 1.0f, BlitCopy);
      IBitmapView view;
      view.bitmap = &image;
      view.width = kImageW;
      view.height = kImageH;
      view.framesSideBySide = sideBySide;
      g.AddControl(new FrameControl(c.dest, view, c.srcX));
      g.RedrawRect(IRect{0, 0, kSurfaceW, kImageH});
      for (int y = 0; y < kImageH; ++y) {
        for (int x = 0; x < kSurfaceW; ++x) {
          const bool shown = c.firstShown >= 0 && x >= c.firstShown && x <= c.lastShown;
          const Pixel32 want = shown ? pixtest::At(image, c.fromColumn + x - c.firstShown, y)
                                     : Pixel32(0);
          EXPECT_EQ(pixtest::At(*g.DrawSurface(), x, y), want) << x << "," << y;
        }
      }
      g.RemoveAllControls();
    }
  }
}

}  // namespace
