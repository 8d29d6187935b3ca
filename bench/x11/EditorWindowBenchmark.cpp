// The cost of the Linux editor window as a host sees it: opening (connection,
// window, first full paint) and closing, and one redraw check after a
// parameter change (the microphone, the largest control) including the
// server's copy, on the test host's private Xvfb.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "tests/common/x11/X11TestHost.h"

namespace {

struct Rig {
  HostDisplay display;
  RunLoopFrame frame;
  XWindow parent = display.Ok() ? display.CreateHostWindow(kEditorWidth, kEditorHeight) : 0;
};

std::unique_ptr<EditorHost> MakeHost(int format, RunLoopFrame* frame) {
  return format == 2 ? MakeVst2Host() : MakeVst3Host(frame);
}

// Open, the first redraw check (everything), close.
void BM_OpenPaintClose(benchmark::State& state) {
  Rig rig;
  std::unique_ptr<EditorHost> host = MakeHost(static_cast<int>(state.range(0)), &rig.frame);
  if (!rig.display.Ok() || !host->AnnouncesEditor()) {
    state.SkipWithError("no editor on the private X server");
    return;
  }
  // Decode the images once, as every open after a plug-in's first does.
  host->Open(rig.parent);
  PumpFor(*host, rig.display, 100);
  host->Close();
  for (auto _ : state) {
    host->Open(rig.parent);
    if (state.range(0) == 3) std::this_thread::sleep_for(std::chrono::milliseconds(41));
    host->Pump();
    rig.display.Sync();
    host->Close();
  }
}
BENCHMARK(BM_OpenPaintClose)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// VST2: a new microphone position, then the idle call that repaints it.
void BM_MicRedrawTick(benchmark::State& state) {
  Rig rig;
  std::unique_ptr<EditorHost> host = MakeVst2Host();
  if (!rig.display.Ok() || !host->Open(rig.parent)) {
    state.SkipWithError("no editor on the private X server");
    return;
  }
  PumpFor(*host, rig.display, 200);
  double value = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    value = value > 0.5 ? 0.25 : 0.75;
    host->SetParam(0, value);
    // The idle call redraws once a redraw period has passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(41));
    state.ResumeTiming();
    host->Pump();
    rig.display.Sync();
  }
  host->Close();
}
BENCHMARK(BM_MicRedrawTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
