// Hosts call in different orders; every one of these must give a working
// effect whose processReplacing writes every output sample.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/common/vst2/HostedEffect.h"

namespace {
// Each value maps to one host action in RunStep; Program0 covers the begin, set and end program
// calls together, and Process is the only step that checks output.
enum class Step { Open, Rate, Size, Resume, Suspend, NoEvents, Precision, Program0, Process };

// One host's calling sequence, applied in list order to a single fresh instance by the
// parameterised test.
struct HostOrder {
  const char* name;
  // Close is not a step; the test body always calls it, so an order ending without Suspend checks
  // closing while resumed.
  std::vector<Step> steps;  // the instance is closed after the last step
};

// GoogleTest names the order in messages instead of dumping its bytes.
void PrintTo(const HostOrder& order, std::ostream* os) { *os << order.name; }

// Pre-fills the host's outputs with NaN: any sample left unwritten shows.
bool ProcessWritesEverySample(HostedEffect& fx) {
  // More frames than the 512 announced by the Size step, so a call longer than the block size must
  // still be written in full.
  constexpr int kFrames = 700;
  std::vector<float> inL(kFrames), inR(kFrames);
  // NaN is never finite, so any output sample the effect leaves alone makes the isfinite check
  // below fail.
  std::vector<float> outL(kFrames, std::numeric_limits<float>::quiet_NaN());
  std::vector<float> outR(kFrames, std::numeric_limits<float>::quiet_NaN());
  for (int f = 0; f < kFrames; ++f) {
    // Frame 0 gives inL 0 but inR 1, and both channels vary after that, so an effect that passes
    // or shapes its input has non-zero output.
    inL[f] = static_cast<float>(std::sin(0.05 * f));
    inR[f] = static_cast<float>(std::cos(0.03 * f));
  }
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  fx.effect->processReplacing(fx.effect, in, out, kFrames);
  double energy = 0.0;
  for (int f = 0; f < kFrames; ++f) {
    // Stops at the first non-finite sample in either channel.
    if (!std::isfinite(outL[f]) || !std::isfinite(outR[f])) return false;
    energy += outL[f] * outL[f] + outR[f] * outR[f];
  }
  // An effect writing only zeros fails too: silence counts as not working.
  return energy > 0.0;
}

void RunStep(HostedEffect& fx, Step step) {
  // Zero-initialised, so the list holds no events; the effect must still answer 1 below.
  VstEvents none = {};
  switch (step) {
    case Step::Open: fx.Dispatch(effOpen); break;
    // The rate goes in the float argument; index and value stay 0.
    case Step::Rate: fx.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f); break;
    case Step::Size: fx.Dispatch(effSetBlockSize, 0, 512); break;
    case Step::Resume: fx.Dispatch(effMainsChanged, 0, 1); break;
    case Step::Suspend: fx.Dispatch(effMainsChanged, 0, 0); break;
    // EXPECT rather than ASSERT, so the remaining steps of the order still run after a wrong
    // answer.
    case Step::NoEvents: EXPECT_EQ(fx.Dispatch(effProcessEvents, 0, 0, &none), 1); break;
    case Step::Precision: fx.Dispatch(effSetProcessPrecision, 0, 0); break;
    case Step::Program0:
      fx.Dispatch(effBeginSetProgram);
      fx.Dispatch(effSetProgram, 0, 0);
      fx.Dispatch(effEndSetProgram);
      break;
    case Step::Process: EXPECT_TRUE(ProcessWritesEverySample(fx)); break;
  }
}

class Vst2HostOrder : public ::testing::TestWithParam<HostOrder> {};

TEST_P(Vst2HostOrder, EffectWorksAndCloses) {
  HostedEffect fx;
  // ASSERT stops here because RunStep and Close dereference fx.effect.
  ASSERT_NE(fx.effect, nullptr);
  for (Step step : GetParam().steps) RunStep(fx, step);
  fx.Close();
}

using S = Step;
// The lambda makes each order's name the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Hosts, Vst2HostOrder,
    ::testing::Values(HostOrder{"RateAndSizeBeforeOpen",
                                {S::Rate, S::Size, S::Open, S::Program0, S::Precision, S::Resume,
                                 S::Process, S::Suspend}},
                      HostOrder{"OpenThenResumeAtOnce",
                                {S::Open, S::Resume, S::Rate, S::Size, S::Precision, S::NoEvents,
                                 S::Process, S::NoEvents, S::Process}},
                      HostOrder{"ProcessWithoutOpenOrSizes", {S::Process}},
                      HostOrder{"ReconfigureWhileRunning",
                                {S::Open, S::Rate, S::Size, S::Resume, S::Process, S::Suspend,
                                 S::Size, S::Resume, S::Process}},
                      HostOrder{"CloseWhileResumed", {S::Open, S::Resume, S::Process}},
                      HostOrder{"ProgramBeforeOpen",
                                {S::Program0, S::Open, S::Rate, S::Size, S::Process}}),
    [](const ::testing::TestParamInfo<HostOrder>& info) { return std::string(info.param.name); });

struct BadCall {
  const char* what;
  bool nullInputs;
  bool nullOutputs;
  VstInt32 frames;
};

// Null buffer arrays and negative frame counts touch nothing.
TEST(Vst2HostBuffers, BadCallsTouchNothing) {
  // The negative count is the only case with both buffer arrays present; the others pass 64, the
  // block size given to Start.
  const BadCall cases[] = {
      {"null inputs", true, false, 64},
      {"null outputs", false, true, 64},
      {"null both", true, true, 64},
      {"negative frames", false, false, -5},
  };
  HostedEffect fx;
  fx.Start(44100.0f, 64);
  for (const BadCall& c : cases) {
    // Rebuilt per case so each case starts from the 3.0 sentinel; 3.0 differs from the 0.5 input,
    // so any write or copy shows up.
    std::vector<float> inF(64, 0.5f), outF(64, 3.0f);
    std::vector<double> inD(64, 0.5), outD(64, 3.0);
    // Both channels share one buffer, which is enough since nothing may be written.
    float* inP[2] = {inF.data(), inF.data()};
    float* outP[2] = {outF.data(), outF.data()};
    double* inQ[2] = {inD.data(), inD.data()};
    double* outQ[2] = {outD.data(), outD.data()};
    // All three process entry points get the same bad arguments in one case.
    fx.effect->processReplacing(fx.effect, c.nullInputs ? nullptr : inP,
                                c.nullOutputs ? nullptr : outP, c.frames);
    fx.effect->process(fx.effect, c.nullInputs ? nullptr : inP, c.nullOutputs ? nullptr : outP,
                       c.frames);
    fx.effect->processDoubleReplacing(fx.effect, c.nullInputs ? nullptr : inQ,
                                      c.nullOutputs ? nullptr : outQ, c.frames);
    EXPECT_EQ(outF, std::vector<float>(64, 3.0f)) << c.what;
    EXPECT_EQ(outD, std::vector<double>(64, 3.0)) << c.what;
  }
  // A normal call afterwards must still write every sample, so the bad calls left the instance
  // working.
  EXPECT_TRUE(ProcessWritesEverySample(fx));
}
}  // namespace
