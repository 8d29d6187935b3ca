// Host threads change parameters and load state while the editor's thread
// collects and redraws: every value the editor reads is whole, and the last
// change reaches the controls. Meant to run under ThreadSanitizer too
// (scripts/sanitize thread).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "effect/TorvaEditor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plugbase/StateChunk.h"
#include "pix/PIX_SysBitmap.h"
#include "tests/effect/EffectRig.h"

namespace {

TEST(EditorThreads, HostChangesWhileTheEditorRedraws) {
  EffectRig rig;
  TORVA& fx = *rig.effect;
  IGraphics& g = *static_cast<IGraphics*>(fx.GetEditor());
  StateChunk state;
  fx.SetPlainValue(TORVA::kSize, 2.0);
  ASSERT_TRUE(fx.SerializeState(state));

  std::atomic<bool> hostDone{false};
  std::atomic<int> ticks{0};
  std::thread host([&] {
    // Keep changing until the editor has drawn a good number of ticks
    // alongside, however the threads are scheduled.
    for (int i = 0; i < 400 || ticks.load() < 20; ++i) {
      // Automation as the VST2 binding delivers it: controls first, then the
      // parameter, all under the processing lock.
      {
        ProcessLockGuard guard(fx.Lock());
        const double n = (i % 101) / 100.0;
        g.SetControlFromPlugin(TORVA::kMic, n, ParamValueForm::Normalized);
        fx.SetNormalizedValue(TORVA::kMic, n);
      }
      if (i % 50 == 0) {
        ProcessLockGuard guard(fx.Lock());
        fx.UnserializeState(state, 0);
        fx.RefreshEditorControls();
      }
    }
    // The last word: the microphone at 0.25.
    ProcessLockGuard guard(fx.Lock());
    fx.SetPlainValue(TORVA::kMic, 2.5);
    fx.RefreshEditorControls();
    hostDone = true;
  });

  while (!hostDone.load()) {
    g.RedrawDirtyArea();
    for (int i = 0; i < g.NumControls(); ++i) {
      const double v = g.GetControl(i)->Value();
      ASSERT_TRUE(v >= 0.0 && v <= 1.0) << v;
    }
    ++ticks;
  }
  host.join();
  // The change made last reaches the editor by its next tick. That tick may
  // already have run inside the loop (between the host's last change and its
  // done flag), so this one may have nothing left to draw.
  g.RedrawDirtyArea();
  EXPECT_EQ(g.GetControl(kControlMic)->Value(), 0.25);
}

TEST(EditorThreads, FirstUseDecodesOnceAcrossThreads) {
  EffectRig rig;
  IGraphics& g = *static_cast<IGraphics*>(rig.effect->GetEditor());
  // A second instance shares the images: decoding them from two threads at
  // once yields the same pixels for both.
  EffectRig other;
  IGraphics& h = *static_cast<IGraphics*>(other.effect->GetEditor());
  std::thread t([&] { h.RedrawDirtyArea(); });
  g.RedrawDirtyArea();
  t.join();
  for (int y = 0; y < 436; ++y) {
    const size_t row = static_cast<size_t>(y) * g.DrawSurface()->RowSpan();
    ASSERT_EQ(std::memcmp(g.DrawSurface()->PixelData() + row, h.DrawSurface()->PixelData() + row,
                          702 * 4),
              0)
        << y;
  }
}

}  // namespace
