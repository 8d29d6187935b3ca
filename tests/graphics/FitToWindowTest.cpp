// The editor in a window of any size: drawn at the largest scale that fits,
// centred, the panel's colour around it, the mouse geared in editor pixels;
// the grip and the hosts' sizes at the editor's aspect ratio within the zoom
// range; the zoom kept in the user's settings file; resampled frames freed
// once no editor draws at their scale.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "effect/TorvaEditor.h"
#include "effect/TorvaParams.h"
#include "framework/graphics/EditorSettings.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ImageCache.h"
#include "pix/PIX_SysBitmap.h"
#include "tests/effect/EffectRig.h"
#include "tests/graphics/EditorFixture.h"

namespace {

IGraphics& EditorOf(TORVA& fx) { return *static_cast<IGraphics*>(fx.GetEditor()); }

// Paints the whole window as an expose of all of it would.
void PaintWhole(IGraphics& g) {
  g.RedrawWindowArea(IRect{0, 0, g.WindowWidth(), g.WindowHeight()});
}

// Windows of other shapes than the editor's: the whole window is painted,
// the editor at the scale that fits it, centred, exactly as an editor asking
// for that scale draws it, the panel's colour around it.
TEST(FitToWindow, AnyWindowIsPaintedWholeWithTheEditorCentredAtTheScaleThatFits) {
  struct Case {
    int width, height;
    double scale;  // that fits
    int originX, originY;
  };
  const Case cases[] = {
      {1000, 1000, 1000.0 / 702, 0, 189},  // taller: bands above and below
      {2808, 872, 2.0, 702, 0},            // wider: bands left and right
      {960, 575, 575.0 / 436, 17, 0},      // jalv at GDK_SCALE=2
      {2808, 1744, 4.0, 0, 0},             // Qtractor at Xft.dpi 192
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EffectRig rig;
    IGraphics& g = EditorOf(*rig.effect);
    ASSERT_TRUE(g.SetWindowSize(c.width, c.height));
    EXPECT_DOUBLE_EQ(g.EditorScale(), c.scale);
    EXPECT_EQ(g.OriginX(), c.originX);
    EXPECT_EQ(g.OriginY(), c.originY);
    ASSERT_EQ(g.DrawSurface()->Width(), c.width);
    ASSERT_EQ(g.DrawSurface()->Height(), c.height);
    PaintWhole(g);

    EffectRig twin;
    IGraphics& reference = EditorOf(*twin.effect);
    // The same scale asked for: a base scale (at most 3) and a zoom.
    const double base = c.scale > 2.0 ? 2.0 : c.scale;
    reference.SetEditorScale(base);
    reference.SetEditorZoom(c.scale / base);
    ASSERT_EQ(reference.EditorScale(), g.EditorScale());
    reference.RedrawDirtyArea();
    const PIX_SysBitmap& ref = *reference.DrawSurface();
    const uint32_t panel = IColour{255, 51, 51, 52}.Packed();
    int wrongEditor = 0, wrongPanel = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const int ex = x - c.originX, ey = y - c.originY;
        const bool inEditor = ex >= 0 && ey >= 0 && ex < ref.Width() && ey < ref.Height();
        if (inEditor) {
          wrongEditor += PixelAt(*g.DrawSurface(), x, y) != PixelAt(ref, ex, ey);
        } else {
          wrongPanel += PixelAt(*g.DrawSurface(), x, y) != panel;
        }
      }
    }
    EXPECT_EQ(wrongEditor, 0);
    EXPECT_EQ(wrongPanel, 0);
  }
}

// A drag of 237.5 editor pixels sweeps the microphone in any window: the
// window's pixels are turned into editor pixels with the fitted scale and
// origin, fractions kept.
TEST(FitToWindow, MouseGearingStaysInEditorPixels) {
  for (auto size : {std::pair<int, int>{1000, 1000}, {1404, 2000}, {351, 218}}) {
    SCOPED_TRACE(size.first);
    EffectRig rig;
    IGraphics& g = EditorOf(*rig.effect);
    ASSERT_TRUE(g.SetWindowSize(size.first, size.second));
    const double s = g.EditorScale();
    // The microphone (182, 0, 520 wide) at its left end, pressed on its middle.
    const int x0 = g.OriginX() + static_cast<int>(std::lround(300 * s));
    const int y0 = g.OriginY() + static_cast<int>(std::lround(100 * s));
    g.WindowMouseDown(x0, y0, Left());
    const int x1 = x0 + static_cast<int>(std::lround(118.75 * s));
    g.WindowMouseDrag(x1, y0, Left());
    g.WindowMouseUp(x1, y0, Left());
    const double moved = (x1 - x0) / s / 237.5;
    EXPECT_NEAR(rig.effect->GetParam(TORVA::kMic)->value / 10.0, moved, 1e-9);
    EXPECT_NEAR(moved, 0.5, 0.5 / (118.75 * s) + 1e-9);
  }
}

// A plug-in that records the sizes the editor asks its host for.
class SizePlugin : public EditPlugin {
 public:
  explicit SizePlugin(std::string* log) : EditPlugin(log) {}
  void UpdateEditorSize(int width, int height) override { sizes.push_back({width, height}); }
  std::vector<std::pair<int, int>> sizes;
};

struct GripEditor {
  GripEditor() : plugin(&log), graphics(&plugin, 200, 100, 25) {
    graphics.SetGripShown(GripShown::Yes);
    graphics.PrepareDrawSurface();
    // Under the grip too: a press there must not reach it.
    graphics.AddControl(new ProbeControl(&plugin, &log, 0, IRect{0, 0, 200, 100}, -1));
  }
  std::string log;
  SizePlugin plugin;
  IGraphicsOffscreen graphics;
};

// Dragging the grip asks the host for sizes at the editor's aspect ratio,
// from 0.75 to 3 times the size at the base scale; the window itself follows
// only when the host agrees (the binding sets its size).
TEST(FitToWindow, TheGripAsksForSizesAtTheAspectRatioWithinTheZoomRange) {
  GripEditor e;
  IGraphics& g = e.graphics;
  const IRect grip = g.GripRect();
  ASSERT_FALSE(grip.Empty());
  EXPECT_EQ(grip.right, 200);
  EXPECT_EQ(grip.bottom, 100);
  const int gx = grip.right - 3, gy = grip.bottom - 3;
  g.WindowMouseDown(gx, gy, Left());
  EXPECT_TRUE(g.ResizingByGrip());
  struct Step {
    int x, y;
    std::pair<int, int> asked;
  };
  const Step steps[] = {
      {gx + 100, gy + 50, {300, 150}},    // 1.5 times, both sides moved
      {gx + 100, gy, {300, 150}},         // the side moved more leads: unchanged
      {gx + 1000, gy + 900, {600, 300}},  // at most 3 times
      {gx - 180, gy - 90, {150, 75}},     // at least 0.75 times
  };
  for (const Step& s : steps) {
    g.WindowMouseDrag(s.x, s.y, Left());
    ASSERT_FALSE(e.plugin.sizes.empty());
    EXPECT_EQ(e.plugin.sizes.back(), s.asked);
    EXPECT_EQ(g.EditorWindowWidth(), s.asked.first);
  }
  EXPECT_EQ(g.WindowWidth(), 200) << "the window waits for the host";
  g.WindowMouseUp(gx - 180, gy - 90, Left());
  EXPECT_FALSE(g.ResizingByGrip());
  EXPECT_DOUBLE_EQ(g.EditorZoom(), 0.75);
  // The grip took the press: no control heard of it.
  EXPECT_EQ(e.log, "");
  // A host that agrees sets the window; the grip sits in its new corner.
  ASSERT_TRUE(g.SetWindowSize(150, 75));
  EXPECT_EQ(g.GripRect().right, 150);
  EXPECT_DOUBLE_EQ(g.EditorScale(), 0.75);
}

TEST(FitToWindow, HostSizesAreAdjustedToTheAspectRatioWithinTheZoomRange) {
  GripEditor e;
  IGraphics& g = e.graphics;
  g.SetEditorScale(2.0);  // the range is relative to the host's scale
  struct Case {
    int width, height, wantWidth, wantHeight;
  };
  const Case cases[] = {
      {400, 200, 400, 200},     // the size asked for
      {600, 200, 600, 300},     // the width moved
      {400, 250, 500, 250},     // the height moved
      {10, 10, 300, 150},       // 0.75 x 2
      {5000, 9000, 1200, 600},  // 3 x 2
  };
  for (const Case& c : cases) {
    int w = c.width, h = c.height;
    ASSERT_TRUE(g.AdjustWindowSize(&w, &h));
    EXPECT_EQ(w, c.wantWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.wantHeight) << c.width << "x" << c.height;
  }
  // Sizes a window cannot have are refused and change nothing.
  for (auto bad : {std::pair<int, int>{0, 100}, {100, -1}, {100000, 100}}) {
    EXPECT_FALSE(g.SetWindowSize(bad.first, bad.second));
    EXPECT_EQ(g.WindowWidth(), 400);
  }
}

// A temporary settings folder, removed afterwards.
struct SettingsFolder {
  SettingsFolder() {
    static int count = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    path = (std::filesystem::temp_directory_path() /
            ("torva-settings-" + std::to_string(now) + "-" + std::to_string(++count)))
               .string();
    std::filesystem::create_directories(path);
  }
  ~SettingsFolder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::string path;
};

class SettingsEditor : public IGraphicsOffscreen {
 public:
  SettingsEditor(IFxBase* plugin, std::string folder)
      : IGraphicsOffscreen(plugin, 200, 100, 25), folder_(std::move(folder)) {}
  void GetUserSettingsFolder(std::string& folder) override { folder = folder_; }

 private:
  std::string folder_;
};

// The zoom a user chose (grip or host) is what the next editor opens at; a
// file that says nothing usable changes nothing.
TEST(FitToWindow, TheZoomChosenLastIsWhereTheNextEditorOpens) {
  SettingsFolder folder;
  std::string log;
  SizePlugin plugin(&log);
  {
    SettingsEditor first(&plugin, folder.path);
    first.SetGripShown(GripShown::Yes);
    first.LoadUserZoom();
    EXPECT_EQ(first.EditorWindowWidth(), 200) << "no file yet";
    // The user resizes the host's window to 1.5 times.
    first.ResizeFromHost(300, 150);
    EXPECT_DOUBLE_EQ(first.EditorZoom(), 1.5);
  }
  const std::string file = EditorSettingsPath(folder.path, plugin.EffectName());
  double zoom = 0;
  ASSERT_TRUE(ReadEditorZoom(file, &zoom)) << file;
  EXPECT_DOUBLE_EQ(zoom, 1.5);
  SettingsEditor second(&plugin, folder.path);
  second.LoadUserZoom();
  EXPECT_EQ(second.EditorWindowWidth(), 300);
  EXPECT_EQ(second.EditorWindowHeight(), 150);
  EXPECT_EQ(second.WindowWidth(), 300);

  // Files that say nothing usable; the last good line counts.
  const std::pair<const char*, double> files[] = {
      {"", 0},           {"zoom\n", 0},   {"zoom nan\n", 0},
      {"zoom -2\n", 0},  {"size 2\n", 0}, {"zoom 2\nzoom x\n", 2.0},
      {"zoom 9\n", 9.0},  // read as written, clamped by the editor
  };
  for (const auto& f : files) {
    std::ofstream(file, std::ios::trunc) << f.first;
    double z = 0;
    EXPECT_EQ(ReadEditorZoom(file, &z), f.second > 0) << f.first;
    if (f.second > 0) {
      EXPECT_DOUBLE_EQ(z, f.second);
    }
  }
  SettingsEditor third(&plugin, folder.path);
  third.LoadUserZoom();
  EXPECT_DOUBLE_EQ(third.EditorZoom(), IGraphics::kMaxZoom);
  // A folder that cannot be made (a file is in the way) is left alone.
  const std::string blocked = folder.path + "/blocked";
  std::ofstream(blocked) << "a file";
  EXPECT_FALSE(WriteEditorZoom(blocked, "Edit", 1.0));
}

// Frames resampled for a scale are kept while an editor draws at it and
// freed with the last one: a window dragged through many sizes keeps only
// the scales in use.
TEST(FitToWindow, ResampledFramesLiveAsLongAsAnEditorDrawsAtTheirScale) {
  EffectRig rig;
  IGraphics& g = EditorOf(*rig.effect);
  // Every image decoded first (the double-size set too), so that only
  // resampled frames come and go below.
  ASSERT_TRUE(g.SetWindowSize(750, 750));
  PaintWhole(g);
  ASSERT_TRUE(g.SetWindowSize(702, 436));
  PaintWhole(g);
  const long long atOne = CachedImageBytes();
  long long largest = atOne;
  for (int width : {800, 900, 1000, 1100}) {
    ASSERT_TRUE(g.SetWindowSize(width, width));
    PaintWhole(g);
    largest = std::max(largest, CachedImageBytes());
  }
  EXPECT_GT(largest, atOne);
  // Each step freed the previous scale's frames: only the last one's remain.
  const long long atLast = CachedImageBytes();
  ASSERT_TRUE(g.SetWindowSize(702, 436));
  PaintWhole(g);
  EXPECT_LT(CachedImageBytes(), atLast);
  EXPECT_LE(CachedImageBytes(), atOne);
}

}  // namespace
