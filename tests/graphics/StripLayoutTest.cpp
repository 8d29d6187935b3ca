// A strip's frames may sit side by side instead of stacked: drawn at any
// scale, such a strip shows exactly what the same frames stacked show, from
// the matching image set at 1 and 2 and resampled in between and above.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/graphics/IBitmapControl.h"
#include "pix/PIX_FillRectangle.h"
#include "pix/PIX_MemBitmap.h"
#include "pix/PIX_SysBitmap.h"
#include "tests/graphics/EditorFixture.h"

namespace {

constexpr int kFrameWidth = 7;
constexpr int kFrameHeight = 5;
constexpr int kFrames = 4;
constexpr Pixel32 kGround = PIX_MakePixel(20, 90, 160, 255);

// Frame `frame` at k times the logical size: every pixel distinct, some
// transparent, some half covered.
Pixel32 FramePixel(int frame, int x, int y) {
  const int alpha = (x + y + frame) % 3 == 0 ? 0 : 120 + 45 * frame;
  return PIX_MakePixel(40 * frame + 9 * x, 60 * frame + 23 * y, (x * y * 13) & 255, alpha);
}

std::unique_ptr<PIX_MemBitmap> Strip(bool sideBySide, int k) {
  const int fw = kFrameWidth * k, fh = kFrameHeight * k;
  auto strip = std::make_unique<PIX_MemBitmap>();
  strip->SetSize(sideBySide ? fw * kFrames : fw, sideBySide ? fh : fh * kFrames);
  for (int f = 0; f < kFrames; ++f) {
    for (int y = 0; y < fh; ++y) {
      for (int x = 0; x < fw; ++x) {
        const int sx = sideBySide ? f * fw + x : x, sy = sideBySide ? y : f * fh + y;
        strip->PixelData()[sy * strip->RowSpan() + sx] = FramePixel(f, x, y);
      }
    }
  }
  return strip;
}

// One editor showing one frame of a strip at a scale, over an opaque ground.
struct StripEditor {
  StripEditor(bool sideBySide, int resourceId, double scale, int frame, int method)
      : plugin(&log),
        graphics(&plugin, 20, 12, 25),
        single(Strip(sideBySide, 1)),
        doubled(Strip(sideBySide, 2)) {
    IBitmapView view;
    view.bitmap = single.get();
    view.doubled = doubled.get();
    view.resourceId = resourceId;
    view.width = single->Width();
    view.height = single->Height();
    view.frameCount = kFrames;
    view.framesSideBySide = sideBySide;
    auto* control = new IBitmapControl(&plugin, 3, 4, -1, view, method);
    control->SetValue(static_cast<double>(frame) / (kFrames - 1));
    graphics.AddControl(control);
    graphics.PrepareDrawSurface();
    graphics.SetEditorScale(scale);
    PIX_IBitmap* surface = graphics.DrawSurface();
    PIX_FillRectangle(surface, 0, 0, surface->Width(), surface->Height(), kGround, 1.0f, BlitCopy);
    graphics.RedrawRect(IRect{0, 0, 20, 12});
  }
  Pixel32 At(int x, int y) const {
    const PIX_IBitmap* s = graphics.DrawSurface();
    return s->PixelData()[y * s->RowSpan() + x];
  }
  std::string log;
  EditPlugin plugin;
  IGraphicsOffscreen graphics;
  std::unique_ptr<PIX_MemBitmap> single, doubled;
};

TEST(StripLayout, SideBySideDrawsAsStackedAtEveryScale) {
  int nextId = 7100;  // each strip its own resource id: resampled frames are kept by id
  for (int method : {BlendOpaque, BlendNormal}) {
    for (double scale : {1.0, 1.5, 2.0, 2.5, 3.0}) {
      for (int frame : {0, 2, 3}) {
        SCOPED_TRACE(::testing::Message()
                     << "method " << method << " scale " << scale << " frame " << frame);
        const StripEditor stacked(false, nextId++, scale, frame, method);
        const StripEditor sideBySide(true, nextId++, scale, frame, method);
        const PIX_IBitmap* surface = stacked.graphics.DrawSurface();
        ASSERT_EQ(surface->Width(), static_cast<int>(20 * scale + 0.5));
        int drawn = 0;
        for (int y = 0; y < surface->Height(); ++y) {
          for (int x = 0; x < surface->Width(); ++x) {
            ASSERT_EQ(sideBySide.At(x, y), stacked.At(x, y)) << x << "," << y;
            drawn += stacked.At(x, y) != kGround;
          }
        }
        // The frame covers its scaled rectangle, less what is transparent.
        const double area = kFrameWidth * kFrameHeight * scale * scale;
        EXPECT_GT(drawn, area / 2);
        EXPECT_LE(drawn, area + 4 * (kFrameWidth + kFrameHeight) * scale);
        // At the set's own sizes, the frame's very pixels.
        if (method == BlendOpaque && (scale == 1.0 || scale == 2.0)) {
          const int k = static_cast<int>(scale);
          for (int y = 0; y < kFrameHeight * k; ++y)
            for (int x = 0; x < kFrameWidth * k; ++x)
              ASSERT_EQ(sideBySide.At(3 * k + x, 4 * k + y), FramePixel(frame, x, y))
                  << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
