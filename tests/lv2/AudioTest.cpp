// The plug-ins' audio against the effect run without a host (what
// torva-render does with --preroll 0): a cold start, control changes between
// runs, control values no host should send, ports left unconnected and
// rates the effect refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "effect/TORVA.h"
#include "tests/common/SampleRateEdges.h"
#include "tests/lv2/Lv2Fixture.h"

namespace {

using Planar = std::vector<std::vector<float>>;
constexpr double kRate = 48000.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Planar Noise(int channels, int frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-0.8f, 0.8f);
  Planar p(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
  for (auto& ch : p) {
    for (float& s : ch) s = dist(rng);
  }
  return p;
}

Planar Slice(const Planar& p, size_t from, size_t to) {
  Planar out;
  for (const auto& ch : p)
    out.emplace_back(ch.begin() + static_cast<long>(from), ch.begin() + static_cast<long>(to));
  return out;
}

// The offline effect as torva-render drives it from a cold start.
class OfflineTwin {
 public:
  OfflineTwin(int channels) : fx_(CreatePluginInstance(nullptr)), channels_(channels) {
    fx_->Prepare(kRate, 512, channels);
  }
  void Set(int param, double plain) { fx_->SetPlainValue(param, plain); }
  Planar Run(const Planar& in) {
    Planar out = in;
    std::vector<float*> io;
    for (auto& ch : out) io.push_back(ch.data());
    fx_->Process(io.data(), io.data(), static_cast<int>(out[0].size()));
    return out;
  }

 private:
  std::unique_ptr<IFxOffline> fx_;
  int channels_;
};

int CountDifferences(const Planar& a, const Planar& b) {
  int n = 0;
  for (size_t c = 0; c < a.size(); ++c) {
    for (size_t i = 0; i < a[c].size(); ++i) n += a[c][i] != b[c][i];
  }
  return n;
}

bool AllFinite(const Planar& p) {
  for (const auto& ch : p) {
    for (float s : ch) {
      if (!std::isfinite(s)) return false;
    }
  }
  return true;
}

class Lv2Audio : public ::testing::TestWithParam<Lv2ChannelLayout> {
 protected:
  int Channels() const { return ChannelCount(GetParam()); }
  Lv2World world;
};

// Whatever the host's run lengths (shorter and longer than the block the
// binding holds), the output equals the offline effect's sample for sample.
TEST_P(Lv2Audio, ColdStartEqualsTheOfflineEffectAtTheSameValues) {
  const Planar in = Noise(Channels(), 12000, 1);
  const double values[TORVA::kNumParams] = {3.5, 7.0, 2.0, 6.0, 1.0};
  OfflineTwin twin(Channels());
  for (int p = 0; p < TORVA::kNumParams; ++p) twin.Set(p, values[p]);
  const Planar expected = twin.Run(in);
  for (int block : {1, 64, 1000, 4096}) {
    SCOPED_TRACE(block);
    Lv2Run run(world, GetParam(), kRate);
    ASSERT_TRUE(run.Ok());
    for (int p = 0; p < TORVA::kNumParams; ++p) run.Control(p) = static_cast<float>(values[p]);
    const Planar out = run.Run(in, block);
    EXPECT_EQ(CountDifferences(out, expected), 0);
    EXPECT_NE(CountDifferences(out, in), 0) << "the cabinet ran";
  }
}

// A port change reaches the effect at the start of the next run, the same
// as a change between two of the offline effect's calls.
TEST_P(Lv2Audio, ControlChangesApplyAtTheStartOfTheNextRun) {
  const Planar in = Noise(Channels(), 9000, 2);
  struct Change {
    int param;
    float value;
  };
  const Change changes[] = {{TORVA::kMic, 8.0f},    {TORVA::kSize, 1.5f},
                            {TORVA::kOutput, 9.0f}, {TORVA::kBypass, 0.0f},
                            {TORVA::kBypass, 1.0f}, {TORVA::kCharacter, 10.0f}};
  Lv2Run run(world, GetParam(), kRate);
  ASSERT_TRUE(run.Ok());
  OfflineTwin twin(Channels());
  const size_t step = 1500;
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Planar part = Slice(in, i * step, (i + 1) * step);
    const Planar expected = twin.Run(part);
    const Planar out = run.Run(part, 700);
    EXPECT_EQ(CountDifferences(out, expected), 0);
    if (i > 0 && changes[i - 1].param == TORVA::kBypass && changes[i - 1].value == 0.0f) {
      EXPECT_EQ(CountDifferences(out, part), 0) << "switched off, the input passes unchanged";
    }
    run.Control(changes[i].param) = changes[i].value;
    twin.Set(changes[i].param, changes[i].value);
  }
}

// Values no host should send: out of range is clamped, non-finite is
// refused (the last value stays), a toggle is on above zero, an integer
// rounds. The output stays finite and equals the offline effect at the value
// that took effect.
TEST_P(Lv2Audio, BadControlValuesAreClampedOrRefused) {
  struct Case {
    int param;
    float sent;
    double effective;
  };
  const Case cases[] = {
      {TORVA::kMic, 50.0f, 10.0},
      {TORVA::kMic, kNaN, 10.0},
      {TORVA::kSize, -3.0f, 0.0},
      {TORVA::kSize, kInf, 0.0},
      {TORVA::kOutput, -kInf, 5.0},
      {TORVA::kOutput, 1e30f, 10.0},
      {TORVA::kBypass, 0.3f, 1.0},
      {TORVA::kBypass, -1.0f, 0.0},
      {TORVA::kBypass, kNaN, 0.0},
      {TORVA::kBypass, 7.0f, 1.0},
      {TORVA::kCharacter, 0.001f, static_cast<double>(0.001f)},
      {TORVA::kCharacter, 3.25f, 3.25},
  };
  Lv2Run run(world, GetParam(), kRate);
  ASSERT_TRUE(run.Ok());
  OfflineTwin twin(Channels());
  const Planar in = Noise(Channels(), 800, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "param " << c.param << " sent " << c.sent);
    run.Control(c.param) = c.sent;
    twin.Set(c.param, c.effective);
    const Planar out = run.Run(in, 256);
    EXPECT_TRUE(AllFinite(out));
    EXPECT_EQ(CountDifferences(out, twin.Run(in)), 0);
  }
}

// A disconnected control keeps its last value; disconnected audio ports
// read silence and write nowhere; nothing crashes or turns non-finite.
TEST_P(Lv2Audio, DisconnectedPortsAreSafe) {
  Lv2Run run(world, GetParam(), kRate);
  ASSERT_TRUE(run.Ok());
  OfflineTwin twin(Channels());
  run.Control(TORVA::kMic) = 6.0f;
  twin.Set(TORVA::kMic, 6.0);
  const Planar in = Noise(Channels(), 600, 4);
  EXPECT_EQ(CountDifferences(run.Run(in, 600), twin.Run(in)), 0);
  run.ConnectControl(TORVA::kMic, false);
  run.Control(TORVA::kMic) = 1.0f;  // no longer the port's memory
  EXPECT_EQ(CountDifferences(run.Run(in, 600), twin.Run(in)), 0);

  // Every audio port disconnected, then only the outputs.
  for (int c = 0; c < Channels(); ++c) {
    run.ConnectAudio(true, c, false);
    run.ConnectAudio(false, c, false);
  }
  run.RunFrames(600);
  run.RunFrames(70000);  // longer than any buffer the binding holds
  for (int c = 0; c < Channels(); ++c) run.ConnectAudio(true, c, true);
  run.RunFrames(1);
  for (int c = 0; c < Channels(); ++c) {
    run.ConnectAudio(false, c, true);
  }
  run.RunFrames(1);
  EXPECT_TRUE(std::isfinite(run.AudioBuffer(false, 0)[0]));
}

// The effect's filters diverge far outside the range: no instance there. The
// range's ends and the validator's odd rates give an instance that processes
// finite, bounded audio with the sound's controls at either extreme and
// "Output" at its top; the nearest rate outside either end gives none.
TEST_P(Lv2Audio, RatesOutsideTheUsableRangeGiveNoInstance) {
  for (double rate : {0.0, 1.0, 1e9, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(rate);
    EXPECT_FALSE(Lv2Run(world, GetParam(), rate).Ok());
  }
  for (const SampleRateEdge& edge : kSampleRateEdges) {
    for (float setting : {0.0f, 10.0f}) {
      SCOPED_TRACE(testing::Message() << edge.rate << " Hz, controls at " << setting);
      Lv2Run run(world, GetParam(), edge.rate);
      ASSERT_EQ(run.Ok(), edge.accepted);
      if (!run.Ok()) continue;
      for (int p : {TORVA::kMic, TORVA::kSize, TORVA::kCharacter}) run.Control(p) = setting;
      run.Control(TORVA::kOutput) = 10.0f;
      std::vector<std::vector<float>> in(static_cast<size_t>(run.Channels()));
      for (size_t c = 0; c < in.size(); ++c) {
        for (int f = 0; f < 2048; ++f)
          in[c].push_back(std::sin(0.05f * static_cast<float>(f) + static_cast<float>(c)) * 0.9f);
      }
      for (const auto& channel : run.Run(in, 512)) {
        for (float v : channel) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < kBoundedOutput) << v;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Lv2Audio,
                         ::testing::Values(Lv2ChannelLayout::Stereo, Lv2ChannelLayout::Mono),
                         LayoutTestName);

}  // namespace
