// Processing through the module: the life cycle at several rates and block
// sizes, both sample sizes, in place or not; events applied at their frames
// (against the effect run in-process, split the same way); values a host
// should never send; the audio ports and their two configurations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "framework/offline/IFxOffline.h"
#include "tests/common/SampleRateEdges.h"
#include "tests/common/clap/ClapTestHost.h"

using namespace claphost;

namespace {

// Every frame of the block written, finite and not subnormal; nothing
// written past it.
void ExpectBlockWritten(const AudioBlock& block, int frames, const char* what) {
  for (int c = 0; c < block.channels; ++c) {
    for (int f = 0; f < frames; ++f) {
      const double v = block.Out(c, f);
      if (block.Unwritten(c, f) || !std::isfinite(v) || std::fpclassify(v) == FP_SUBNORMAL ||
          (block.size == SampleSize::Single &&
           std::fpclassify(static_cast<float>(v)) == FP_SUBNORMAL)) {
        ADD_FAILURE() << what << ": channel " << c << " frame " << f << " holds " << v;
        return;
      }
    }
    if (block.placement == Placement::Separate) {
      for (int f = frames; f < block.capacity; ++f) {
        if (!block.Unwritten(c, f)) {
          ADD_FAILURE() << what << ": frame " << f << " past the block was written";
          return;
        }
      }
    }
  }
}

struct LifeCycleCase {
  double rate;
  uint32_t maxFrames;
  SampleSize size;
  Placement placement;
};

class ClapLifeCycle : public ::testing::TestWithParam<LifeCycleCase> {};

TEST_P(ClapLifeCycle, ProcessesEveryFrameOfEveryBlock) {
  const LifeCycleCase c = GetParam();
  TestHost host;
  ClapInstance fx(host);
  ASSERT_TRUE(fx.Ok());
  for (int cycle = 0; cycle < 2; ++cycle) {
    ASSERT_TRUE(fx.Activate(c.rate, c.maxFrames));
    ASSERT_TRUE(fx.Start());
    AudioBlock block(2, static_cast<int>(c.maxFrames) + 16, c.size, c.placement);
    std::mt19937 rng(7 + cycle);
    for (int b = 0; b < 6; ++b) {
      // Full blocks, one-frame blocks, random sizes and an empty block.
      const int frames = b == 0   ? static_cast<int>(c.maxFrames)
                         : b == 1 ? 1
                         : b == 5 ? 0
                                  : 1 + static_cast<int>(rng() % c.maxFrames);
      block.FillNoise(rng(), frames);
      block.MarkOutputs();
      const auto in32 = block.in32;
      const auto in64 = block.in64;
      ASSERT_EQ(fx.Process(block, frames), clap::kProcessContinue);
      ExpectBlockWritten(block, frames, "block");
      if (c.placement == Placement::Separate) {
        EXPECT_TRUE(block.in32 == in32 && block.in64 == in64) << "the inputs are read only";
      }
      EXPECT_EQ(block.output.constant_mask, 0u) << "no channel is claimed constant";
    }
    fx.Plugin()->reset(fx.Plugin());
    block.MarkOutputs();
    ASSERT_EQ(fx.Process(block, static_cast<int>(c.maxFrames)), clap::kProcessContinue);
    ExpectBlockWritten(block, static_cast<int>(c.maxFrames), "after reset");
    fx.Stop();
    fx.Deactivate();
  }
}

INSTANTIATE_TEST_SUITE_P(
    RatesAndBlocks, ClapLifeCycle,
    ::testing::Values(LifeCycleCase{100.0, 1, SampleSize::Single, Placement::Separate},
                      LifeCycleCase{1234.5678, 64, SampleSize::Double, Placement::InPlace},
                      LifeCycleCase{8000.0, 1, SampleSize::Single, Placement::Separate},
                      LifeCycleCase{22050.0, 17, SampleSize::Double, Placement::InPlace},
                      LifeCycleCase{44100.0, 512, SampleSize::Single, Placement::InPlace},
                      LifeCycleCase{45678.901, 2027, SampleSize::Double, Placement::Separate},
                      LifeCycleCase{96000.0, 4096, SampleSize::Single, Placement::Separate},
                      LifeCycleCase{192000.0, 16384, SampleSize::Double, Placement::InPlace},
                      LifeCycleCase{768000.0, 256, SampleSize::Single, Placement::Separate}));

// The rate edges: the range's ends and the validator's odd rates are taken
// and process finite, bounded audio with the sound's controls at either
// extreme and "Output" at its top; the nearest rate outside either end is
// refused.
TEST(ClapRateEdges, TakenWithTheControlsAtEitherExtreme) {
  constexpr int kFrames = 2048;
  for (const SampleRateEdge& edge : kSampleRateEdges) {
    for (double setting : {0.0, 10.0}) {
      SCOPED_TRACE(testing::Message() << edge.rate << " Hz, controls at " << setting);
      TestHost host;
      ClapInstance fx(host);
      ASSERT_TRUE(fx.Ok());
      ASSERT_EQ(fx.Activate(edge.rate, kFrames), edge.accepted);
      if (!edge.accepted) continue;
      ASSERT_TRUE(fx.Start());
      AudioBlock block(2, kFrames, SampleSize::Double, Placement::Separate);
      block.FillNoise(5, kFrames);
      InputEvents events;
      for (clap_id id : {kMic, kSize, kCharacter}) events.AddValue(0, id, setting);
      events.AddValue(0, kOutput, 10.0);
      ASSERT_EQ(fx.Process(block, kFrames, &events), clap::kProcessContinue);
      ExpectBlockWritten(block, kFrames, "edge");
      for (int c = 0; c < 2; ++c) {
        for (int f = 0; f < kFrames; ++f)
          ASSERT_LT(std::fabs(block.Out(c, f)), kBoundedOutput) << f;
      }
    }
  }
}

// Calls out of order get the format's failure answer and change nothing.
TEST(ClapLifeCycleOrder, RefusesWhatTheStateDoesNotAllow) {
  TestHost host;
  ClapInstance fx(host);
  ASSERT_TRUE(fx.Ok());
  AudioBlock block(2, 64, SampleSize::Single, Placement::Separate);
  EXPECT_FALSE(fx.Plugin()->init(fx.Plugin())) << "a second init";
  EXPECT_FALSE(fx.Start()) << "start before activate";
  EXPECT_EQ(fx.Process(block, 64), clap::kProcessError) << "process while inactive";
  // Rates the filters cannot run at, and no frames at all.
  EXPECT_FALSE(fx.Activate(99.0, 512));
  EXPECT_FALSE(fx.Activate(1.0e9, 512));
  EXPECT_FALSE(fx.Activate(std::nan(""), 512));
  EXPECT_FALSE(fx.Activate(44100.0, 0));
  EXPECT_FALSE(fx.Activate(44100.0, 64, 128)) << "min above max";
  ASSERT_TRUE(fx.Activate(44100.0, 64));
  EXPECT_FALSE(fx.Activate(48000.0, 64)) << "activate while active";
  EXPECT_EQ(fx.Process(block, 64), clap::kProcessError) << "process before start";
  ASSERT_TRUE(fx.Start());
  EXPECT_FALSE(fx.Start()) << "start while processing";
  EXPECT_EQ(fx.Process(block, 64), clap::kProcessContinue);
  ExpectBlockWritten(block, 64, "after refused calls");
}

// ---------------------------------------------------------------- events

// The effect in-process with the module's block size: the reference.
struct Reference {
  explicit Reference(double rate, int blockSize) : fx(CreatePluginInstance(nullptr)) {
    fx->Prepare(rate, blockSize, 2);
  }
  void Run(AudioBlock& block, int from, int frames) {
    float* in[2] = {block.in32[0].data() + from, block.in32[1].data() + from};
    float* out[2] = {output[0].data() + from, output[1].data() + from};
    fx->Process(in, out, frames);
  }
  std::unique_ptr<IFxOffline> fx;
  std::vector<float> output[2] = {std::vector<float>(4096), std::vector<float>(4096)};
};

// A value event lands on its frame: the module's block equals the effect run
// up to the event, changed there, and run on.
TEST(ClapEvents, ApplyAtTheirFrameAtRandomOffsets) {
  std::mt19937 rng(1234);
  for (int trial = 0; trial < 12; ++trial) {
    const int frames = 512;
    const int at = 1 + static_cast<int>(rng() % (frames - 1));
    const clap_id param = static_cast<clap_id>(rng() % 4);  // the continuous four
    const double value = (rng() % 1000) / 100.0;
    TestHost host;
    ClapInstance fx(host);
    ASSERT_TRUE(fx.Activate(48000.0, frames));
    ASSERT_TRUE(fx.Start());
    Reference ref(48000.0, frames);
    AudioBlock block(2, frames, SampleSize::Single, Placement::Separate);
    block.FillNoise(trial, frames);
    // One block first, so that the change meets a running filter.
    ASSERT_EQ(fx.Process(block, frames), clap::kProcessContinue);
    ref.Run(block, 0, frames);
    InputEvents events;
    events.AddValue(static_cast<uint32_t>(at), param, value);
    ASSERT_EQ(fx.Process(block, frames, &events), clap::kProcessContinue);
    ref.Run(block, 0, at);
    ref.fx->SetPlainValue(static_cast<int>(param), value);
    ref.Run(block, at, frames - at);
    int differing = 0;
    for (int c = 0; c < 2; ++c) {
      for (int f = 0; f < frames; ++f) differing += block.out32[c][f] != ref.output[c][f];
    }
    EXPECT_EQ(differing, 0) << "parameter " << param << " = " << value << " at frame " << at;
    EXPECT_EQ(fx.Value(param), value);
  }
}

// Events of one frame apply in list order; several spans in one block.
TEST(ClapEvents, ManyEventsInOneBlockEndWithTheLastValue) {
  TestHost host;
  ClapInstance fx(host);
  ASSERT_TRUE(fx.Activate(44100.0, 256));
  ASSERT_TRUE(fx.Start());
  AudioBlock block(2, 256, SampleSize::Double, Placement::InPlace);
  block.FillNoise(3, 256);
  InputEvents events;
  for (uint32_t t = 0; t < 256; t += 16) events.AddValue(t, kSize, t / 32.0);
  events.AddValue(255, kSize, 2.5);
  events.AddValue(255, kSize, 7.5);
  ASSERT_EQ(fx.Process(block, 256, &events), clap::kProcessContinue);
  ExpectBlockWritten(block, 256, "sixteen spans");
  EXPECT_EQ(fx.Value(kSize), 7.5);
}

struct BadEventCase {
  const char* what;
  clap_id param;
  double value;
  uint16_t space;
  double expected;  // the size parameter afterwards (default 5)
};

// Out of range: clamped. Not finite, another event space, unknown ids:
// nothing changes.
TEST(ClapEvents, ValuesAHostShouldNotSendAreClampedOrIgnored) {
  const BadEventCase cases[] = {
      {"above the range", kSize, 1e9, 0, 10.0},
      {"below the range", kSize, -3.0, 0, 0.0},
      {"NaN", kSize, std::nan(""), 0, 5.0},
      {"infinity", kSize, INFINITY, 0, 5.0},
      {"minus infinity", kSize, -INFINITY, 0, 5.0},
      {"another event space", kSize, 1.0, 0xB33F, 5.0},
      {"an unknown parameter", 5, 1.0, 0, 5.0},
      {"the invalid id", clap::kInvalidId, 1.0, 0, 5.0},
  };
  for (const BadEventCase& c : cases) {
    TestHost host;
    ClapInstance fx(host);
    ASSERT_TRUE(fx.Activate(44100.0, 128));
    ASSERT_TRUE(fx.Start());
    AudioBlock block(2, 128, SampleSize::Single, Placement::Separate);
    block.FillNoise(9, 128);
    InputEvents events;
    events.AddValue(3, c.param, c.value, c.space);
    // A transport-sized event of another type is skipped by its size.
    unsigned char transport[104] = {};
    clap_event_header header = {104, 5, 0, 9, 0};
    std::memcpy(transport, &header, sizeof header);
    events.AddRaw(transport, 104);
    ASSERT_EQ(fx.Process(block, 128, &events), clap::kProcessContinue) << c.what;
    ExpectBlockWritten(block, 128, c.what);
    EXPECT_EQ(fx.Value(kSize), c.expected) << c.what;
  }
}

// Random values at random frames, extremes included, across many blocks of
// random sizes: the output stays finite.
TEST(ClapEvents, FuzzedAutomationKeepsTheOutputFinite) {
  TestHost host;
  ClapInstance fx(host);
  ASSERT_TRUE(fx.Activate(44100.0, 2048));
  ASSERT_TRUE(fx.Start());
  AudioBlock block(2, 2048, SampleSize::Single, Placement::Separate);
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> wide(-20.0, 30.0);
  for (int b = 0; b < 60; ++b) {
    const int frames = 1 + static_cast<int>(rng() % 2048);
    block.FillNoise(rng(), frames);
    block.MarkOutputs();
    InputEvents events;
    const int n = static_cast<int>(rng() % 20);
    std::vector<uint32_t> times;
    for (int i = 0; i < n; ++i) times.push_back(rng() % static_cast<uint32_t>(frames));
    std::sort(times.begin(), times.end());
    for (uint32_t t : times) {
      const double v = (rng() % 4 == 0) ? ((rng() % 2) ? 0.0 : 10.0) : wide(rng);
      events.AddValue(t, rng() % kNumParams, v);
    }
    ASSERT_EQ(fx.Process(block, frames, &events), clap::kProcessContinue);
    ExpectBlockWritten(block, frames, "fuzzed block");
  }
}

// ---------------------------------------------------------------- flush

// Outside processing the host's changes come through flush: on the main
// thread while inactive, on the audio thread while active.
TEST(ClapFlush, AppliesValuesWhenInactiveAndWhenStopped) {
  TestHost host;
  ClapInstance fx(host);
  ASSERT_TRUE(fx.Ok());
  InputEvents first;
  first.AddValue(0, kMic, 3.0);
  first.AddValue(0, kBypass, 0.0);
  first.AddValue(0, kOutput, 1e6);
  first.AddValue(0, kSize, 4.0, 0xB33F);
  fx.Flush(first);
  EXPECT_EQ(fx.Value(kMic), 3.0);
  EXPECT_EQ(fx.Value(kBypass), 0.0);
  EXPECT_EQ(fx.Value(kOutput), 10.0);
  EXPECT_EQ(fx.Value(kSize), 5.0) << "another event space";
  ASSERT_TRUE(fx.Activate(44100.0, 64));
  std::thread audio([&] {
    InputEvents second;
    second.AddValue(0, kCharacter, 8.0);
    fx.Flush(second);
  });
  audio.join();
  EXPECT_EQ(fx.Value(kCharacter), 8.0);
}

// ---------------------------------------------------------------- threads

// With thread-check, calls on the wrong thread change nothing.
TEST(ClapThreads, TheHostsThreadCheckGuardsTheContract) {
  TestHost host;
  ClapInstance fx(host);
  ASSERT_TRUE(fx.Ok());
  bool activated = true;
  std::thread([&] { activated = fx.Activate(44100.0, 64); }).join();
  EXPECT_FALSE(activated) << "activate is for the main thread";
  ASSERT_TRUE(fx.Activate(44100.0, 64));
  host.mainIsAudio = false;
  EXPECT_FALSE(fx.Start()) << "start_processing is for the audio thread";
  std::thread([&] {
    ASSERT_TRUE(fx.Start());
    AudioBlock block(2, 64, SampleSize::Single, Placement::Separate);
    EXPECT_EQ(fx.Process(block, 64), clap::kProcessContinue);
    fx.Stop();
  }).join();
  std::vector<uint8_t> saved;
  std::thread([&] { saved = fx.Save(); }).join();
  EXPECT_TRUE(saved.empty()) << "state is for the main thread";
  EXPECT_FALSE(fx.Save().empty());
}

// ---------------------------------------------------------------- ports

TEST(ClapPorts, OneMainStereoPortEachWayThatMayRunInPlace) {
  TestHost host;
  ClapInstance fx(host);
  auto* ports = fx.Extension<clap_plugin_audio_ports>(clap::kExtAudioPorts);
  ASSERT_NE(ports, nullptr);
  for (bool input : {true, false}) {
    ASSERT_EQ(ports->count(fx.Plugin(), input), 1u);
    clap_audio_port_info info;
    ASSERT_TRUE(ports->get(fx.Plugin(), 0, input, &info));
    EXPECT_EQ(info.id, 0u);
    EXPECT_EQ(info.channel_count, 2u);
    EXPECT_STREQ(info.port_type, "stereo");
    EXPECT_TRUE(info.flags & clap::kAudioPortIsMain);
    EXPECT_TRUE(info.flags & clap::kAudioPortSupports64Bits);
    EXPECT_EQ(info.in_place_pair, 0u);
    EXPECT_FALSE(ports->get(fx.Plugin(), 1, input, &info));
  }
}

// Each configuration selected while inactive shows in audio-ports and in
// the configuration info, and processes; a selection while active is
// refused.
TEST(ClapPorts, MonoAndStereoConfigurations) {
  TestHost host;
  ClapInstance fx(host);
  auto* configs = fx.Extension<clap_plugin_audio_ports_config>(clap::kExtAudioPortsConfig);
  auto* info = fx.Extension<clap_plugin_audio_ports_config_info>(clap::kExtAudioPortsConfigInfo);
  auto* ports = fx.Extension<clap_plugin_audio_ports>(clap::kExtAudioPorts);
  ASSERT_NE(configs, nullptr);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(configs->count(fx.Plugin()), 2u);
  EXPECT_EQ(info->current_config(fx.Plugin()), 1u) << "stereo by default";
  for (uint32_t i = 0; i < 2; ++i) {
    clap_audio_ports_config config;
    ASSERT_TRUE(configs->get(fx.Plugin(), i, &config));
    const uint32_t channels = i == 0 ? 1u : 2u;
    EXPECT_EQ(config.main_input_channel_count, channels);
    EXPECT_EQ(config.main_output_channel_count, channels);
    EXPECT_TRUE(config.has_main_input && config.has_main_output);
    ASSERT_TRUE(configs->select(fx.Plugin(), config.id));
    EXPECT_EQ(info->current_config(fx.Plugin()), config.id);
    clap_audio_port_info port;
    ASSERT_TRUE(ports->get(fx.Plugin(), 0, false, &port));
    EXPECT_EQ(port.channel_count, channels);
    EXPECT_STREQ(port.port_type, config.main_output_port_type);
    ASSERT_TRUE(fx.Activate(44100.0, 256));
    EXPECT_FALSE(configs->select(fx.Plugin(), 1 - config.id)) << "while active";
    ASSERT_TRUE(fx.Start());
    AudioBlock block(static_cast<int>(channels), 256, SampleSize::Single, Placement::InPlace);
    block.FillNoise(5, 256);
    ASSERT_EQ(fx.Process(block, 256), clap::kProcessContinue);
    ExpectBlockWritten(block, 256, config.name);
    // A host that hands the mono layout two channels gets the second silent.
    AudioBlock wider(2, 256, SampleSize::Double, Placement::Separate);
    wider.FillNoise(6, 256);
    ASSERT_EQ(fx.Process(wider, 256), clap::kProcessContinue);
    ExpectBlockWritten(wider, 256, "two channels");
    if (channels == 1) {
      EXPECT_EQ(wider.Out(1, 100), 0.0);
    }
    fx.Stop();
    fx.Deactivate();
  }
  EXPECT_FALSE(configs->select(fx.Plugin(), 2));
}

}  // namespace
