/*
 * Tests of the plug-in base through TestPlugin: how channel-configuration text turns into
 * input/output pairs and channel counts, which I/O requests are legal, how names are cut, and what
 * an offline instance reports by default. Most tests use the FxBaseBuffers fixture, which sets an
 * 8-frame block and connects two inputs and two outputs before each test. Those tests follow host
 * audio into each channel record's dataSlot and scratch buffer, in single and double precision,
 * with accumulating or replacing output, sliced calls and subnormal flushing. The last tests cover
 * parameter changes from the editor and the values pushed into an attached editor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/plugbase/TestPlugin.h"

namespace {

// Each case lists the pairs parsed from the text and the channel counts. In all four cases the
// counts are the largest input and output among the pairs: "0-2 x-y 1-4" gives 1 and 4. Empty text
// yields a single 0-0 pair, and an unreadable token such as "x-y" yields 0-0 in its place.
TEST(FxBaseConfig, ParsesChannelConfigurations) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> configs;
    int inputs;
    int outputs;
  };
  const Case cases[] = {
      {"1-1 2-2", {{1, 1}, {2, 2}}, 2, 2},
      {"", {{0, 0}}, 0, 0},
      // Two spaces: the token after them is read twice.
      {"1-1  2-2", {{1, 1}, {2, 2}, {2, 2}}, 2, 2},
      {"0-2 x-y 1-4", {{0, 2}, {0, 0}, {1, 4}}, 1, 4},
  };
  for (const Case& c : cases) {
    TestPlugin plug(c.text);
    std::vector<std::pair<int, int>> got;
    for (const ChannelIOConfig& config : plug.ChannelConfigs())
      got.push_back({config.inputs, config.outputs});
    // The quoted text names the failing case, since several cases share the same counts.
    EXPECT_EQ(got, c.configs) << '"' << c.text << '"';
    EXPECT_EQ(plug.NumInputChannels(), c.inputs);
    EXPECT_EQ(plug.NumOutputChannels(), c.outputs);
  }
}

// With pairs 1-1 and 2-2, -1 matches any count: 1/-1 is legal because a pair with one input
// exists, and 3/-1 is not because none has three. 0/0 is refused because no 0-0 pair was parsed.
TEST(FxBaseConfig, LegalIO) {
  TestPlugin plug("1-1 2-2");
  struct Case {
    int in, out;
    bool legal;
  };
  for (const Case& c : {Case{1, -1, true}, Case{2, 2, true}, Case{2, 1, false}, Case{3, -1, false},
                        Case{-1, -1, true}, Case{1, 1, true}, Case{0, 0, false}}) {
    EXPECT_EQ(plug.LegalIO(c.in, c.out), c.legal) << c.in << "-" << c.out;
  }
}

// A 300-character name keeps 127 characters in each of the three identity fields.
TEST(FxBaseConfig, IdentityNamesAreCutToTheirFields) {
  const std::string longName(300, 'a');
  TestPlugin plug;
  PluginIdentity identity = kProbeIdentity;
  identity.effectName = identity.productName = identity.makerName = longName.c_str();
  // An instance made with a null host link reports host code -1 and a 44100 Hz sample rate, and
  // has no parameter at index 0.
  IFxOffline cut(nullptr, identity, ProbeShape("1-1", 0, 0));
  EXPECT_EQ(std::string(cut.EffectName()), std::string(127, 'a'));
  EXPECT_EQ(std::string(cut.ProductName()), std::string(127, 'a'));
  EXPECT_EQ(std::string(cut.MakerName()), std::string(127, 'a'));
  EXPECT_EQ(cut.HostCode(), -1);
  EXPECT_EQ(cut.GetSampleRate(), 44100.0);
  EXPECT_EQ(cut.GetParam(0), nullptr);
  // TestPlugin answers for indices 0 to 2 only: -1 and 3 give null.
  EXPECT_EQ(plug.GetParam(-1), nullptr);
  EXPECT_EQ(plug.GetParam(3), nullptr);
  EXPECT_NE(plug.GetParam(2), nullptr);
  EXPECT_STREQ(plug.GetPreset(0)->name, "empty");
  EXPECT_FALSE(plug.GetPreset(0)->initialized);
}

class FxBaseBuffers : public ::testing::Test {
 protected:
  // An 8-frame block and all four records connected is the starting state every TEST_F below
  // changes from.
  void SetUp() override {
    plug.SetBlockSize(8);
    for (int i = 0; i < 2; ++i) {
      plug.SetInputConnected(i, true);
      plug.SetOutputConnected(i, true);
    }
  }
  TestPlugin plug;
};

// A block size equal to the current one keeps the scratch contents (the 7.0 survives). A new size
// resizes every input and output scratch buffer to 16 and zeroes it.
TEST_F(FxBaseBuffers, SetBlockSizeClearsOnlyOnChange) {
  plug.InputChannel(0)->scratch[3] = 7.0;
  plug.SetBlockSize(8);
  EXPECT_EQ(plug.InputChannel(0)->scratch[3], 7.0);
  plug.SetBlockSize(16);
  EXPECT_EQ(plug.InputChannel(0)->scratch.size(), 16u);
  EXPECT_EQ(plug.OutputChannel(1)->scratch.size(), 16u);
  EXPECT_EQ(plug.InputChannel(0)->scratch[3], 0.0);
}

// A float host buffer is converted into the record's double scratch buffer, and dataSlot points
// there. Given one host buffer, binding stops after channel 0, so channel 1 keeps its earlier
// pointer.
TEST_F(FxBaseBuffers, SinglePrecisionBindingStopsAfterTheHostBuffers) {
  std::vector<float> a(8, 0.5f);
  float* host[] = {a.data()};
  double* before = *plug.InputChannel(1)->dataSlot;
  plug.BindInputBuffers(0, 1, host, 8);
  EXPECT_EQ(*plug.InputChannel(0)->dataSlot, plug.InputChannel(0)->scratch.data());
  EXPECT_EQ(plug.InputChannel(0)->scratch[7], 0.5);
  EXPECT_EQ(*plug.InputChannel(1)->dataSlot, before);
}

// Input 0 is unconnected, so it keeps its own scratch buffer and the first host buffer goes to
// channel 1; b is never taken.
TEST_F(FxBaseBuffers, UnconnectedChannelsConsumeNoHostBuffer) {
  plug.SetInputConnected(0, false);
  std::vector<double> a(8, 1.0), b(8, 2.0);
  double* host[] = {a.data(), b.data()};
  plug.BindInputBuffers(2, host);
  EXPECT_EQ(*plug.InputChannel(0)->dataSlot, plug.InputChannel(0)->scratch.data());
  EXPECT_EQ(*plug.InputChannel(1)->dataSlot, a.data());
}

// Accumulating adds to the 10.0 already in the outputs, while Replacing overwrites them. A call
// with zero frames still succeeds and writes nothing.
TEST_F(FxBaseBuffers, DefaultProcessingCopiesAndReplacesOrAccumulates) {
  std::vector<float> inL(8), inR(8), outL(8, 10.0f), outR(8, 10.0f);
  for (int i = 0; i < 8; ++i) {
    inL[i] = static_cast<float>(i);
    inR[i] = static_cast<float>(-i);
  }
  float* in[] = {inL.data(), inR.data()};
  float* out[] = {outL.data(), outR.data()};

  ASSERT_TRUE(plug.ProcessHostBuffers(in, 2, out, 2, 8, IFxBase::HostOutput::Accumulating));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(outL[i], 10.0f + i);
    EXPECT_EQ(outR[i], 10.0f - i);
  }
  ASSERT_TRUE(plug.ProcessHostBuffers(in, 2, out, 2, 8, IFxBase::HostOutput::Replacing));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(outL[i], static_cast<float>(i));
    EXPECT_EQ(outR[i], static_cast<float>(-i));
  }
  std::vector<float> untouched(outL);
  ASSERT_TRUE(plug.ProcessHostBuffers(in, 2, out, 2, 0, IFxBase::HostOutput::Replacing));
  EXPECT_EQ(outL, untouched);
}

// An unconnected record in front of a connected one: the host's one buffer
// goes to the connected channel, in both precisions and whatever came before.
TEST_F(FxBaseBuffers, HostBuffersGoToConnectedChannelsOnly) {
  plug.SetInputConnected(0, false);
  plug.SetOutputConnected(0, false);
  std::vector<double> din(8, 0.25), dout(8, 0.0);
  double* dins[] = {din.data()};
  double* douts[] = {dout.data()};
  ASSERT_TRUE(plug.ProcessHostBuffers(dins, 1, douts, 1, 8));
  EXPECT_EQ(dout, din);

  std::vector<float> fin(8, 0.5f), fout(8, 0.0f);
  float* fins[] = {fin.data()};
  float* fouts[] = {fout.data()};
  ASSERT_TRUE(plug.ProcessHostBuffers(fins, 1, fouts, 1, 8, IFxBase::HostOutput::Replacing));
  EXPECT_EQ(fout, fin);
  // The single-precision call leaves the connected input's dataSlot on its scratch copy, not on
  // the host's float buffer.
  EXPECT_EQ(*plug.InputChannel(1)->dataSlot, plug.InputChannel(1)->scratch.data());
}

// With a 1-2 configuration, the second output has no input to copy, so its 9.0 values become
// zeros.
TEST_F(FxBaseBuffers, MoreOutputsThanInputsAreZeroed) {
  TestPlugin wide("1-2");
  wide.SetBlockSize(4);
  wide.SetInputConnected(0, true);
  wide.SetOutputConnected(0, true);
  wide.SetOutputConnected(1, true);
  std::vector<double> in(4, 3.0), o1(4, 9.0), o2(4, 9.0);
  double* ins[] = {in.data()};
  double* outs[] = {o1.data(), o2.data()};
  ASSERT_TRUE(wide.ProcessHostBuffers(ins, 1, outs, 2, 4));
  EXPECT_EQ(o1, std::vector<double>(4, 3.0));
  EXPECT_EQ(o2, std::vector<double>(4, 0.0));
}

// A host that sends more frames than the block size it announced must not
// make the core write past a scratch buffer: the call is processed in slices.
TEST_F(FxBaseBuffers, CallsLongerThanTheBlockAreSliced) {
  // Five full 8-frame blocks plus a 3-frame tail, so the final slice is a partial one.
  const int frames = 8 * 5 + 3;
  std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
  for (int i = 0; i < frames; ++i) {
    inL[i] = static_cast<float>(i);
    inR[i] = static_cast<float>(2 * i);
  }
  float* in[] = {inL.data(), inR.data()};
  float* out[] = {outL.data(), outR.data()};
  ASSERT_TRUE(plug.ProcessHostBuffers(in, 2, out, 2, frames, IFxBase::HostOutput::Replacing));
  EXPECT_EQ(outL, inL);
  EXPECT_EQ(outR, inR);

  std::vector<double> d(frames, 1.25), e(frames, 0.0);
  // Both channels read one buffer and write one buffer, and the result still equals the input.
  double* din[] = {d.data(), d.data()};
  double* dout[] = {e.data(), e.data()};
  ASSERT_TRUE(plug.ProcessHostBuffers(din, 2, dout, 2, frames));
  EXPECT_EQ(e, d);

  // The raw operations cut an oversized call to one block.
  std::vector<float> big(frames, 4.0f);
  float* bigIn[] = {big.data(), big.data()};
  plug.BindInputBuffers(0, 2, bigIn, frames);
  plug.BindOutputBuffers(2, out);
  std::fill(outL.begin(), outL.end(), -1.0f);
  // Bound to 43 frames, the raw processing call handles only one 8-frame block: frame 7 receives
  // 4.0 and frame 8 keeps -1.0.
  plug.ProcessBoundBuffers(IFxBase::BoundForm::SingleReplacing, frames);
  EXPECT_EQ(outL[7], 4.0f);
  EXPECT_EQ(outL[8], -1.0f);
}

// A float host never receives a subnormal number, nor has one carried in:
// a value too small for a float becomes zero in the conversion, in every
// binding alike (some hosts refuse subnormal samples, and they are slow).
class TinyOutputPlugin : public TestPlugin {
 public:
  TinyOutputPlugin() : TestPlugin("1-1") {}
  void ProcessBlock(double** inputs, double** outputs, int frames) override {
    for (int f = 0; f < frames; ++f) outputs[0][f] = inputs[0][f] * kGain + kTiny;
  }
  static constexpr double kTiny = 1e-40;  // a normal double, a subnormal float
  static constexpr double kGain = 1e30;
};

TEST(FxBaseBuffersSubnormals, SinglePrecisionConversionsFlushToZero) {
  // This precondition holds the test to its premise that 1e-40 cannot be held as a normal float.
  ASSERT_EQ(std::fpclassify(static_cast<float>(TinyOutputPlugin::kTiny)), FP_SUBNORMAL);
  TinyOutputPlugin plug;
  plug.SetBlockSize(4);
  plug.SetInputConnected(0, true);
  plug.SetOutputConnected(0, true);
  // Silence in: the output is the tiny value, which no float can hold.
  std::vector<float> in(4, 0.0f), out(4, 1.0f);
  float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  ASSERT_TRUE(plug.ProcessHostBuffers(ins, 1, outs, 1, 4, IFxBase::HostOutput::Replacing));
  EXPECT_EQ(out, std::vector<float>(4, 0.0f));
  // A subnormal float in reads as zero (carried in, it would come out as
  // about 1e-10).
  std::fill(in.begin(), in.end(), static_cast<float>(TinyOutputPlugin::kTiny));
  ASSERT_EQ(std::fpclassify(in[0]), FP_SUBNORMAL);
  std::fill(out.begin(), out.end(), 1.0f);
  ASSERT_TRUE(plug.ProcessHostBuffers(ins, 1, outs, 1, 4, IFxBase::HostOutput::Replacing));
  EXPECT_EQ(out, std::vector<float>(4, 0.0f));
  // Doubles pass as they are: the tiny value is a normal double.
  std::vector<double> din(4, 0.0), dout(4, 1.0);
  double* dins[] = {din.data()};
  double* douts[] = {dout.data()};
  // The double path performs no conversion, so 0 × 1e30 + 1e-40 arrives as 1e-40 in every frame.
  ASSERT_TRUE(plug.ProcessHostBuffers(dins, 1, douts, 1, 4));
  EXPECT_EQ(dout, std::vector<double>(4, TinyOutputPlugin::kTiny));
}

// No block size was set, so both calls return false, including the one whose output array is null.
TEST(FxBaseBuffersNoBlock, ProcessingWithoutABlockSizeIsRefused) {
  TestPlugin plug;
  std::vector<float> a(4);
  float* bufs[] = {a.data()};
  EXPECT_FALSE(plug.ProcessHostBuffers(bufs, 1, bufs, 1, 4, IFxBase::HostOutput::Replacing));
  EXPECT_FALSE(plug.ProcessHostBuffers(bufs, 1, nullptr, 1, 4, IFxBase::HostOutput::Replacing));
}

// With every record unconnected, PassThroughBlock copies input 0's scratch to output 0's scratch.
// ClearScratchBuffers then zeroes both buffers and keeps their 8-frame length.
TEST_F(FxBaseBuffers, PassThroughAndClearScratch) {
  plug.SetInputConnected(0, false);
  plug.SetInputConnected(1, false);
  plug.SetOutputConnected(0, false);
  plug.SetOutputConnected(1, false);
  plug.InputChannel(0)->scratch.assign(8, 2.0);
  plug.PassThroughBlock(8);
  EXPECT_EQ(plug.OutputChannel(0)->scratch, std::vector<double>(8, 2.0));
  plug.ClearScratchBuffers();
  EXPECT_EQ(plug.OutputChannel(0)->scratch, std::vector<double>(8, 0.0));
  EXPECT_EQ(plug.InputChannel(0)->scratch, std::vector<double>(8, 0.0));
}

// Over a 0–1 integer range, a normalized 0.7 snaps to 1.0. The inform callback still receives the
// unsnapped 0.7, and the changed list holds index 1 once.
TEST(FxBaseParams, SetParameterFromEditorReportsTheValueReceived) {
  TestPlugin plug;
  plug.GetParam(1)->SetUpInteger("Switch", 0, 0, 1, "", "");
  plug.SetParameterFromEditor(1, 0.7);
  EXPECT_EQ(plug.GetParam(1)->value, 1.0);
  ASSERT_EQ(plug.informed.size(), 1u);
  EXPECT_EQ(plug.informed[0].first, 1);
  EXPECT_EQ(plug.informed[0].second, 0.7);
  EXPECT_EQ(plug.changed, std::vector<int>{1});

  plug.SetParameterFromEditor(9, 0.5);  // outside the list: nothing happens
  EXPECT_EQ(plug.informed.size(), 1u);
}

// The inner block destroys the plug-in while log and prepared, which the editor link writes to,
// are still alive.
TEST(FxBaseEditor, AttachAndRefreshPushValuesIntoTheEditor) {
  std::vector<EditorPush> log;
  int prepared = 0;
  {
    TestPlugin plug;
    plug.GetParam(0)->SetUpNumeric("A", 5.0, 0.0, 10.0, 0.1, "", "", 1.0);
    plug.AttachEditor(nullptr);
    EXPECT_EQ(plug.GetEditor(), nullptr);
    plug.RefreshEditorControls();  // no editor: nothing to do

    // Attaching pushes each of the three parameters once, in normalized form (5 on 0–10 gives
    // 0.5), and prepares the editor once. A refresh pushes plain values instead.
    plug.AttachEditor(new RecordingEditorLink(&log, &prepared));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].index, 0);
    EXPECT_EQ(log[0].value, 0.5);
    EXPECT_EQ(log[0].form, ParamValueForm::Normalized);
    EXPECT_EQ(prepared, 1);

    log.clear();
    plug.RefreshEditorControls();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].value, 5.0);
    EXPECT_EQ(log[0].form, ParamValueForm::Plain);
    EXPECT_EQ(log[2].index, 2);
  }
}

}  // namespace
