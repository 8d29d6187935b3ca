// The editor's costs as hosts see them: creating an instance (the first in
// the process, with no image loaded yet, and later ones), its first draw,
// and one timer tick while the microphone is dragged, against the two blits
// that tick needs. Allocations are counted per tick.
//
// Benchmarks run in the order below; the cold ones run one iteration and must
// come first in the process, so run the program unfiltered.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "effect/TORVA.h"
#include "effect/TorvaEditor.h"
#include "effect/resources/TorvaImages.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ImageResource.h"
#include "pix/PIX_BlendBlit.h"
#include "pix/PIX_PngReader.h"
#include "pix/PIX_SysBitmap.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every allocation; std::free matches the std::malloc below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::unique_ptr<TORVA> NewInstance() {
  return std::unique_ptr<TORVA>(static_cast<TORVA*>(CreatePluginInstance(nullptr)));
}

IGraphics& EditorOf(TORVA& fx) { return *static_cast<IGraphics*>(fx.GetEditor()); }

// Cold: the first instance of the process, before any image is in the cache.
void BM_InstanceCreationCold(benchmark::State& state) {
  for (auto _ : state) {
    auto fx = NewInstance();
    benchmark::DoNotOptimize(fx.get());
    state.PauseTiming();
    fx.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstanceCreationCold)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first draw in the process decodes every image it shows.
void BM_FirstDrawCold(benchmark::State& state) {
  auto fx = NewInstance();
  for (auto _ : state) benchmark::DoNotOptimize(EditorOf(*fx).RedrawDirtyArea());
}
BENCHMARK(BM_FirstDrawCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_InstanceCreationWarm(benchmark::State& state) {
  for (auto _ : state) {
    auto fx = NewInstance();
    benchmark::DoNotOptimize(fx.get());
    state.PauseTiming();
    fx.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstanceCreationWarm)->Unit(benchmark::kMicrosecond);

// A new instance's first draw once the images are decoded: the whole editor.
void BM_FirstDrawWarm(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto fx = NewInstance();
    state.ResumeTiming();
    benchmark::DoNotOptimize(EditorOf(*fx).RedrawDirtyArea());
    state.PauseTiming();
    fx.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstDrawWarm)->Unit(benchmark::kMicrosecond);

// One timer tick of a microphone drag: the drag step moves the value, then
// collect and redraw of the dirty union (the microphone's rectangle).
void BM_MicDragTick(benchmark::State& state) {
  auto fx = NewInstance();
  IGraphics& g = EditorOf(*fx);
  g.RedrawDirtyArea();
  g.RedrawDirtyArea();
  MouseModifiers left;
  left.left = true;
  g.RouteMouseDown(400, 200, left);
  int x = 400, step = 1;
  long allocations = 0;
  for (auto _ : state) {
    if (x >= 600 || x <= 300) step = -step;
    x += step;
    const long before = g_allocations.load(std::memory_order_relaxed);
    g.RouteMouseDrag(x, 200, left);
    benchmark::DoNotOptimize(g.RedrawDirtyArea());
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  g.RouteMouseUp(x, 200, left);
  state.counters["allocs/tick"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MicDragTick)->Unit(benchmark::kMicrosecond);

// What that tick must at least do: the backdrop under the microphone's
// rectangle, copied opaque, and one microphone frame blended over it.
void BM_MicTwoBlits(benchmark::State& state) {
  RegisterTorvaImages();
  ImageResourceData bg, mic;
  FindImageResource(kImageBackground, &bg);
  FindImageResource(kImageMic, &mic);
  std::unique_ptr<PIX_MemBitmap> background(PIX_DecodePngMemory(bg.data, bg.size));
  std::unique_ptr<PIX_MemBitmap> strip(PIX_DecodePngMemory(mic.data, mic.size));
  PIX_SysBitmap surface(702, 436);
  const PIX_Rect backdropArea{182, 0, 657, 376};
  int frame = 0;
  for (auto _ : state) {
    frame = (frame + 1) % 61;
    const int srcY = static_cast<int>(22936.0 * frame / 61 + 0.5);
    const PIX_Rect micFrame{0, srcY, 475, srcY + 376};
    PIX_BlendBlit(&surface, background.get(), 182, 0, &backdropArea, 1.0f, BlitCopy);
    PIX_BlendBlit(&surface, strip.get(), 182, 0, &micFrame, 1.0f, BlitCopy | BlitUseAlpha);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MicTwoBlits)->Unit(benchmark::kMicrosecond);

// A tick of an editor whose values did not change: nothing is drawn.
void BM_IdleTick(benchmark::State& state) {
  auto fx = NewInstance();
  IGraphics& g = EditorOf(*fx);
  g.RedrawDirtyArea();
  g.RedrawDirtyArea();
  long drawn = 0;
  for (auto _ : state) drawn += g.RedrawDirtyArea();
  state.counters["draws"] = static_cast<double>(drawn);
}
BENCHMARK(BM_IdleTick);

}  // namespace

BENCHMARK_MAIN();
