// The editor's costs as hosts see them: creating an instance (the first in
// the process, with no image loaded yet, and later ones), its first draw,
// and one timer tick while the microphone is dragged, against the two blits
// that tick needs. Allocations are counted per tick.
//
// Benchmarks run in the order below; the cold ones run one iteration and must
// come first in the process. Each cold first draw (scale 1 or 2, microphone
// at 0 or 10) is cold only as the first in its process: run one per process,
// e.g. --benchmark_filter=FirstDrawCold/2/10. Their "image_MB" is the decoded
// image memory the process holds after that paint, "page_faults" the pages
// the paint touched for the first time (memory the process had never used:
// decoded images, the drawing surface). BM_BackgroundDecodeCold is their
// floor, measured the same way.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "effect/TORVA.h"
#include "effect/TorvaEditor.h"
#include "effect/resources/TorvaImages.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ImageCache.h"
#include "framework/graphics/ImageResource.h"
#include "pix/PIX_BlendBlit.h"
#include "pix/PIX_DeferredPngBitmap.h"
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

long MinorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

std::unique_ptr<TORVA> NewInstance() {
  return std::unique_ptr<TORVA>(static_cast<TORVA*>(CreatePluginInstance(nullptr)));
}

IGraphics& EditorOf(TORVA& fx) { return *static_cast<IGraphics*>(fx.GetEditor()); }

// An editor drawn once, with the flags of that first paint settled.
IGraphics& DrawnEditor(TORVA& fx) {
  IGraphics& g = EditorOf(fx);
  g.RedrawDirtyArea();
  g.RedrawDirtyArea();
  return g;
}

// Creating an instance. Registered twice: cold, as the first instance of the
// process before any image is in the cache, and warm, as every later one.
void BM_InstanceCreation(benchmark::State& state) {
  for (auto _ : state) {
    auto fx = NewInstance();
    benchmark::DoNotOptimize(fx.get());
    state.PauseTiming();
    fx.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstanceCreation)
    ->Name("BM_InstanceCreationCold")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The first draw in the process decodes what it shows: the background and
// the frames on screen. Arguments: scale, microphone position.
void BM_FirstDrawCold(benchmark::State& state) {
  auto fx = NewInstance();
  fx->SetPlainValue(TORVA::kMic, static_cast<double>(state.range(1)));
  {
    ProcessLockGuard guard(fx->Lock());
    fx->RefreshEditorControls();
  }
  EditorOf(*fx).SetEditorScale(static_cast<double>(state.range(0)));
  const long faultsBefore = MinorPageFaults();
  for (auto _ : state) benchmark::DoNotOptimize(EditorOf(*fx).RedrawDirtyArea());
  state.counters["page_faults"] = static_cast<double>(MinorPageFaults() - faultsBefore);
  state.counters["image_MB"] = static_cast<double>(CachedImageBytes()) / (1 << 20);
}
BENCHMARK(BM_FirstDrawCold)
    ->Args({1, 0})
    ->Args({1, 10})
    ->Args({2, 0})
    ->Args({2, 10})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What the first draw cannot do without: decoding the background, at 1x and
// at 2x, again and again (memory reused, caches warm).
void BM_BackgroundDecode(benchmark::State& state) {
  RegisterTorvaImages();
  ImageResourceData bg;
  const int id = kImageBackground + (state.range(0) == 2 ? kDoubleSizeImageIdOffset : 0);
  if (!FindImageResource(id, &bg)) {
    state.SkipWithError("no background image");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<PIX_MemBitmap> decoded(PIX_DecodePngMemory(bg.data, bg.size));
    benchmark::DoNotOptimize(decoded.get());
  }
}

// The first draw's floor, measured as the first draw is: decoding the
// background alone as the first thing in a fresh process, into memory the
// process never used before. Run one per process, like the cold first draw:
// --benchmark_filter=BackgroundDecodeCold/2.
void BM_BackgroundDecodeCold(benchmark::State& state) {
  const long faultsBefore = MinorPageFaults();
  BM_BackgroundDecode(state);
  state.counters["page_faults"] = static_cast<double>(MinorPageFaults() - faultsBefore);
}
BENCHMARK(BM_BackgroundDecodeCold)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BackgroundDecode)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_InstanceCreation)->Name("BM_InstanceCreationWarm")->Unit(benchmark::kMicrosecond);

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
  EditorOf(*fx).SetEditorScale(static_cast<double>(state.range(0)));
  IGraphics& g = DrawnEditor(*fx);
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
BENCHMARK(BM_MicDragTick)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same tick once every frame it shows is decoded.
void BM_MicDragTickDecoded(benchmark::State& state) {
  auto fx = NewInstance();
  const int k = static_cast<int>(state.range(0));
  EditorOf(*fx).SetEditorScale(k);
  IGraphics& g = DrawnEditor(*fx);
  const IBitmapView mic = g.LoadBitmapResource(kImageMic, kImageMicName, 61);
  const PIX_IBitmap* image = k == 2 ? mic.doubled : mic.bitmap;
  for (int f = 0; f < 61; ++f) {
    PIX_FramePart part;
    image->FramePart(f, 61, &part);
  }
  MouseModifiers left;
  left.left = true;
  g.RouteMouseDown(400, 200, left);
  int x = 400, step = 1;
  for (auto _ : state) {
    if (x >= 600 || x <= 300) step = -step;
    x += step;
    g.RouteMouseDrag(x, 200, left);
    benchmark::DoNotOptimize(g.RedrawDirtyArea());
  }
  g.RouteMouseUp(x, 200, left);
}
BENCHMARK(BM_MicDragTickDecoded)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// What a tick that shows a microphone frame for the first time adds: that
// frame's decode, from a strip nothing has been decoded from.
void BM_MicFrameFirstDecode(benchmark::State& state) {
  RegisterTorvaImages();
  ImageResourceData mic;
  if (!FindImageResource(kImageMic + (state.range(0) == 2 ? kDoubleSizeImageIdOffset : 0), &mic)) {
    state.SkipWithError("no microphone image");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<PIX_DeferredPngBitmap> strip(
        PIX_DeferredPngBitmap::FromPngData(mic.data, mic.size));
    frame = (frame + 7) % 61;
    state.ResumeTiming();
    PIX_FramePart part;
    benchmark::DoNotOptimize(strip->FramePart(frame, 61, &part));
    state.PauseTiming();
    strip.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MicFrameFirstDecode)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// What that tick must at least do: the backdrop under the microphone's
// rectangle, copied opaque, and one microphone frame blended over it.
void BM_MicTwoBlits(benchmark::State& state) {
  RegisterTorvaImages();
  const int k = static_cast<int>(state.range(0));
  const int offset = k == 2 ? kDoubleSizeImageIdOffset : 0;
  ImageResourceData bg, mic;
  FindImageResource(kImageBackground + offset, &bg);
  FindImageResource(kImageMic + offset, &mic);
  std::unique_ptr<PIX_MemBitmap> background(PIX_DecodePngMemory(bg.data, bg.size));
  std::unique_ptr<PIX_MemBitmap> strip(PIX_DecodePngMemory(mic.data, mic.size));
  PIX_SysBitmap surface(702 * k, 436 * k);
  const PIX_Rect backdropArea{182 * k, 0, 657 * k, 376 * k};
  int frame = 0;
  for (auto _ : state) {
    frame = (frame + 1) % 61;
    const int srcY = 376 * k * frame;
    const PIX_Rect micFrame{0, srcY, 475 * k, srcY + 376 * k};
    PIX_BlendBlit(&surface, background.get(), 182 * k, 0, &backdropArea, 1.0f, BlitCopy);
    PIX_BlendBlit(&surface, strip.get(), 182 * k, 0, &micFrame, 1.0f, BlitCopy | BlitUseAlpha);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MicTwoBlits)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A tick of an editor whose values did not change: nothing is drawn.
void BM_IdleTick(benchmark::State& state) {
  auto fx = NewInstance();
  IGraphics& g = DrawnEditor(*fx);
  long drawn = 0;
  for (auto _ : state) drawn += g.RedrawDirtyArea();
  state.counters["draws"] = static_cast<double>(drawn);
}
BENCHMARK(BM_IdleTick);

}  // namespace

BENCHMARK_MAIN();
