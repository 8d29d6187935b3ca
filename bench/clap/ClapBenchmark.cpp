// Cost of sample-accurate automation in the CLAP module, per stereo frame
// at 48 kHz in 512-frame blocks of 32-bit audio, the module loaded through
// clap_entry:
//   (a) no events,
//   (b) a value event every 16 frames (32 per block): the block is rendered
//       in 32 spans, each change applied at its frame,
//   (c) the same 32 events, all at frame 0: the same automation work in one
//       span.
// b/a is what a host pays for automation placed to the sample; b/c is the
// share of that due to the splitting itself.
#include <benchmark/benchmark.h>

#include "tests/common/clap/ClapTestHost.h"

using namespace claphost;

namespace {

constexpr int kBlock = 512;
constexpr int kSpacing = 16;

enum class Events { None, EverySixteenFrames, AllAtFrameZero };

void Run(benchmark::State& state, Events kind) {
  TestHost host(kOfferParams);
  ClapInstance fx(host);
  if (!fx.Ok() || !fx.Activate(48000.0, kBlock) || !fx.Start()) {
    state.SkipWithError("the module could not be started");
    return;
  }
  AudioBlock block(2, kBlock, SampleSize::Single, Placement::Separate);
  block.FillNoise(7, kBlock);
  // A slow sweep of the character control, as a drawn automation line.
  InputEvents events[2];
  for (int e = 0; e < 2; ++e) {
    for (int t = 0; t < kBlock; t += kSpacing) {
      const uint32_t time = kind == Events::EverySixteenFrames ? static_cast<uint32_t>(t) : 0;
      events[e].AddValue(time, kCharacter, 4.0 + e + t / double(kBlock));
    }
  }
  int which = 0;
  for (auto _ : state) {
    const InputEvents* in = kind == Events::None ? nullptr : &events[which];
    which ^= 1;
    benchmark::DoNotOptimize(fx.Process(block, kBlock, in));
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

void NoEvents(benchmark::State& state) { Run(state, Events::None); }
void EventEvery16Frames(benchmark::State& state) { Run(state, Events::EverySixteenFrames); }
void SameEventsAtFrameZero(benchmark::State& state) { Run(state, Events::AllAtFrameZero); }

BENCHMARK(NoEvents);
BENCHMARK(EventEvery16Frames);
BENCHMARK(SameEventsAtFrameZero);

}  // namespace

BENCHMARK_MAIN();
