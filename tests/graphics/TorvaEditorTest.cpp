// The effect's own editor: its layout, what the user's gestures do to the
// effect, and the pixels it draws, compared with the same picture composed
// directly with the bitmap library.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "effect/TorvaEditor.h"
#include "effect/resources/TorvaImages.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IKnobMultiControl.h"
#include "framework/graphics/ISwitchControl.h"
#include "framework/graphics/ImageResource.h"
#include "pix/PIX_BlendBlit.h"
#include "pix/PIX_PngReader.h"
#include "pix/PIX_SysBitmap.h"
#include "tests/effect/EffectRig.h"
#include "tests/graphics/EditorFixture.h"

namespace {

IGraphics& EditorOf(TORVA& fx) { return *static_cast<IGraphics*>(fx.GetEditor()); }

bool AreasOverlap(const IRect& a, const IRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

const IBitmapView& PictureOf(IControl* c) {
  if (auto* knob = dynamic_cast<IKnobMultiControl*>(c)) return knob->Bitmap();
  auto* bitmap = dynamic_cast<IBitmapControl*>(c);
  EXPECT_NE(bitmap, nullptr);
  static const IBitmapView kNone;
  return bitmap ? bitmap->Bitmap() : kNone;
}

// The editor as a user meets it: its backdrop picture fills it; every
// parameter has exactly one control, inside the editor, overlapping no other
// control and showing its picture whole; at first each control shows its
// parameter's value. The window redraws 25 times a second.
TEST(TorvaEditor, EveryParameterHasOneWholeControlOfItsOwn) {
  EffectRig rig;
  IGraphics& g = EditorOf(*rig.effect);
  const IRect editor{0, 0, g.Width(), g.Height()};
  EXPECT_EQ(g.FrameRate(), 25);
  EXPECT_EQ(g.FrameRate() * g.TimerPeriodMs(), 1000);
  ASSERT_NE(g.DrawSurface(), nullptr);

  IControl* backdrop = g.GetControl(kControlBackdrop);
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop->ParamIndex(), -1);
  EXPECT_EQ(backdrop->Rect(), editor);
  const IBitmapView& backdropPicture = PictureOf(backdrop);
  ASSERT_NE(backdropPicture.bitmap, nullptr);
  EXPECT_EQ(backdropPicture.FrameRectAt(0, 0), editor);

  std::vector<int> controlsOf(TORVA::kNumParams, 0);
  for (int i = 0; i < g.NumControls(); ++i) {
    IControl* c = g.GetControl(i);
    if (c->ParamIndex() < 0) continue;
    SCOPED_TRACE(i);
    ASSERT_LT(c->ParamIndex(), TORVA::kNumParams);
    ++controlsOf[c->ParamIndex()];
    EXPECT_EQ(c->Rect().Intersect(editor), c->Rect()) << "inside the editor";
    const IBitmapView& picture = PictureOf(c);
    ASSERT_NE(picture.bitmap, nullptr);
    EXPECT_GT(picture.frameCount, 1) << "a control shows its value";
    EXPECT_EQ(picture.FrameRectAt(c->Rect().left, c->Rect().top), c->Rect());
    EXPECT_DOUBLE_EQ(c->Value(), rig.effect->GetParam(c->ParamIndex())->NormalizedValue());
    for (int j = i + 1; j < g.NumControls(); ++j) {
      IControl* other = g.GetControl(j);
      if (other->ParamIndex() < 0) continue;
      EXPECT_FALSE(AreasOverlap(c->Rect(), other->Rect())) << "controls " << i << " and " << j;
    }
  }
  EXPECT_EQ(controlsOf, std::vector<int>(TORVA::kNumParams, 1));
}

// A gesture at the centre of a control changes its own parameter and no
// other: a click for the switch, a wheel notch for a knob.
TEST(TorvaEditor, AGestureOnAControlChangesItsParameterAlone) {
  EffectRig probe;
  IGraphics& layout = EditorOf(*probe.effect);
  for (int i = 0; i < layout.NumControls(); ++i) {
    const int param = layout.GetControl(i)->ParamIndex();
    if (param < 0) continue;
    SCOPED_TRACE(i);
    EffectRig rig;
    IGraphics& g = EditorOf(*rig.effect);
    IControl* c = g.GetControl(i);
    std::vector<double> before;
    for (int p = 0; p < TORVA::kNumParams; ++p) before.push_back(rig.effect->GetParam(p)->value);
    const int x = (c->Rect().left + c->Rect().right) / 2;
    const int y = (c->Rect().top + c->Rect().bottom) / 2;
    if (dynamic_cast<ISwitchControl*>(c)) {
      g.RouteMouseDown(x, y, Left());
      g.RouteMouseUp(x, y, Left());
    } else {
      // Up from the lowest value, down from any other.
      g.RouteMouseWheel(x, y, MouseModifiers(), before[param] > 0.0 ? -1 : 1);
    }
    for (int p = 0; p < TORVA::kNumParams; ++p) {
      if (p == param) {
        EXPECT_NE(rig.effect->GetParam(p)->value, before[p]) << "its own parameter " << p;
      } else {
        EXPECT_EQ(rig.effect->GetParam(p)->value, before[p]) << "parameter " << p;
      }
    }
    EXPECT_DOUBLE_EQ(c->Value(), rig.effect->GetParam(param)->NormalizedValue());
  }
}

TEST(TorvaEditor, DraggingTheMicrophone238PixelsReachesTen) {
  EffectRig rig;
  IGraphics& g = EditorOf(*rig.effect);
  g.RouteMouseDown(300, 200, Left());
  g.RouteMouseDrag(420, 200, Left());
  g.RouteMouseDrag(538, 205, Left());
  g.RouteMouseUp(538, 205, Left());
  const IParamRecord* mic = rig.effect->GetParam(TORVA::kMic);
  EXPECT_EQ(mic->value, 10.0);
  EXPECT_EQ(mic->FormatValueText(mic->value, ParamValueForm::Plain), "10.0");
  EXPECT_EQ(g.GetControl(kControlMic)->Value(), 1.0);
}

TEST(TorvaEditor, ClickingTheLogoOfAFreshInstanceBypassesTheCabinet) {
  EffectRig rig;
  IGraphics& g = EditorOf(*rig.effect);
  const std::vector<double> inL = Noise(4096, 1), inR = Noise(4096, 2);

  std::vector<double> l = inL, r = inR;
  rig.Run(l, r);
  EXPECT_NE(l, inL);  // the cabinet runs by default

  g.RouteMouseDown(60, 20, Left());
  g.RouteMouseUp(60, 20, Left());
  EXPECT_EQ(rig.effect->GetParam(TORVA::kBypass)->value, 0.0);
  EXPECT_EQ(g.GetControl(kControlBypass)->Value(), 0.0);
  l = inL;
  r = inR;
  rig.Run(l, r);
  EXPECT_EQ(l, inL);
  EXPECT_EQ(r, inR);
}

// ---- Pixels ----

// The six images decoded straight from the resources, bypassing the editor.
struct DirectImages {
  DirectImages() {
    RegisterTorvaImages();
    for (int id = kImageBackground; id <= kImageOutput; ++id) {
      ImageResourceData res;
      if (FindImageResource(id, &res))
        images[id - kImageBackground].reset(PIX_DecodePngMemory(res.data, res.size));
    }
  }
  PIX_MemBitmap* operator[](int id) const { return images[id - kImageBackground].get(); }
  std::unique_ptr<PIX_MemBitmap> images[6];
};

// Blits frame `frame` of an n-frame vertical strip at (x, y).
void BlitFrame(PIX_IBitmap* dest, PIX_MemBitmap* strip, int frames, int frame, int x, int y,
               int mode) {
  const int srcY = frame == 0 ? 0
                              : static_cast<int>(strip->Height() * double(frame) / frames + 0.5);
  const PIX_Rect src{0, srcY, strip->Width(), srcY + strip->Height() / frames};
  PIX_BlendBlit(dest, strip, x, y, &src, 1.0f, mode);
}

struct Frames {
  int logo, mic, size, character, output;
};

std::unique_ptr<PIX_MemBitmap> Compose(const DirectImages& img, const Frames& f) {
  auto out = std::make_unique<PIX_MemBitmap>();
  out->SetSize(702, 436);
  const int normal = BlitCopy | BlitUseAlpha;
  PIX_BlendBlit(out.get(), img[kImageBackground], 0, 0, nullptr, 1.0f, BlitCopy);
  BlitFrame(out.get(), img[kImageBypass], 2, f.logo, 24, 12, normal);
  BlitFrame(out.get(), img[kImageMic], 61, f.mic, 182, 0, normal);
  BlitFrame(out.get(), img[kImageSize], 61, f.size, 25, 77, normal);
  BlitFrame(out.get(), img[kImageCharacter], 61, f.character, 25, 181, normal);
  BlitFrame(out.get(), img[kImageOutput], 61, f.output, 25, 285, normal);
  return out;
}

// Pixels of `area` that differ, and (with `outsideMarker`) pixels outside it
// that are not the marker.
int CountDifferences(const PIX_IBitmap& surface, const PIX_IBitmap& expected, const IRect& area,
                     const uint32_t* outsideMarker = nullptr) {
  int bad = 0;
  for (int y = 0; y < 436; ++y) {
    for (int x = 0; x < 702; ++x) {
      if (area.Contains(x, y)) {
        bad += PixelAt(surface, x, y) != PixelAt(expected, x, y);
      } else if (outsideMarker) {
        bad += PixelAt(surface, x, y) != *outsideMarker;
      }
    }
  }
  return bad;
}

TEST(TorvaEditorPixels, DefaultSnapshotEqualsADirectComposition) {
  DirectImages img;
  for (auto& i : img.images) ASSERT_NE(i, nullptr);
  EffectRig rig;
  IGraphics& g = EditorOf(*rig.effect);
  IRect drawn;
  ASSERT_TRUE(g.RedrawDirtyArea(&drawn));
  EXPECT_EQ(drawn, (IRect{0, 0, 702, 436}));
  const auto expected = Compose(img, Frames{1, 0, 30, 30, 30});
  EXPECT_EQ(CountDifferences(*g.DrawSurface(), *expected, drawn), 0);
  // Nothing changed: the next tick draws nothing.
  EXPECT_FALSE(g.RedrawDirtyArea(&drawn));
}

TEST(TorvaEditorPixels, AfterAChangeOnlyTheDirtyUnionIsRedrawn) {
  DirectImages img;
  EffectRig rig;
  IGraphics& g = EditorOf(*rig.effect);
  g.RedrawDirtyArea();
  g.RedrawDirtyArea();  // settle the flags of the first paint

  // A marker everywhere shows which pixels the next tick touches.
  PIX_SysBitmap& surface = *g.DrawSurface();
  const uint32_t marker = 0xFF00FF00u;
  for (int y = 0; y < 436; ++y) {
    for (int x = 0; x < 702; ++x) {
      std::memcpy(reinterpret_cast<unsigned char*>(surface.PixelData()) +
                      (static_cast<size_t>(y) * surface.RowSpan() + x) * 4,
                  &marker, 4);
    }
  }
  // The host moves the microphone to the middle and the output to 10.
  rig.effect->SetPlainValue(TORVA::kMic, 5.0);
  rig.effect->SetPlainValue(TORVA::kOutput, 10.0);
  {
    ProcessLockGuard guard(rig.effect->Lock());
    rig.effect->RefreshEditorControls();
  }
  IRect drawn;
  ASSERT_TRUE(g.RedrawDirtyArea(&drawn));
  // The union of the microphone's and the output knob's rectangles.
  EXPECT_EQ(drawn, (IRect{25, 0, 657, 376}));
  const auto expected = Compose(img, Frames{1, 30, 30, 30, 60});
  EXPECT_EQ(CountDifferences(surface, *expected, drawn, &marker), 0);
}

}  // namespace
