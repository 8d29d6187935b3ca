#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/plugbase/IEditorLink.h"
#include "tests/effect/EffectRig.h"

namespace {

// What hosts store projects under and show in their lists: never changes.
TEST(EffectDefinition, WhatProjectsAreStoredUnderStaysFixed) {
  EffectRig rig;
  TORVA& fx = *rig.effect;
  EXPECT_STREQ(fx.EffectName(), "TORVA");
  EXPECT_STREQ(fx.MakerName(), "FennickAudioLab");
  EXPECT_EQ(fx.UniqueId(), 0x54525631u);   // 'T' 'R' 'V' '1', first char high
  EXPECT_EQ(fx.MakerCode(), 0x46656E6Eu);  // 'F' 'e' 'n' 'n'
}

// Every channel layout the effect offers runs: a block of noise comes out
// finite and through the cabinet (not the input copied), in mono and stereo.
TEST(EffectDefinition, EveryOfferedLayoutProcesses) {
  EffectRig probe;
  ASSERT_FALSE(probe.effect->ChannelConfigs().empty());
  for (const auto& config : probe.effect->ChannelConfigs()) {
    SCOPED_TRACE(config.inputs);
    ASSERT_EQ(config.inputs, config.outputs) << "an effect in place";
    ASSERT_GE(config.inputs, 1);
    ASSERT_LE(config.inputs, 2);
    EffectRig rig(48000.0, 512, config.inputs);
    const std::vector<double> in = Noise(512, 3);
    std::vector<double> l = in, r = in;
    rig.Run(l, r);
    for (double v : l) ASSERT_TRUE(std::isfinite(v));
    EXPECT_NE(l, in);
  }
}

// No latency to report: after the controls have settled, an impulse comes
// out at its own frame.
TEST(EffectDefinition, ReportsNoLatencyAndHasNone) {
  EffectRig rig;
  EXPECT_EQ(rig.effect->GetLatency(), 0);
  rig.RunSilence(3 * 48000);
  std::vector<double> l(64, 0.0), r(64, 0.0);
  l[0] = r[0] = 1.0;
  rig.Run(l, r);
  EXPECT_NE(l[0], 0.0);
  EXPECT_NE(r[0], 0.0);
}

// The parameters as a host lists and shows them, in host order: the name,
// the text at the host's 0 and 1 and at the default. Whatever the kind, the
// host's whole range reaches from the lowest to the highest value, the
// default a host resets to is the value a new instance starts at, and the
// text tells one step from the next, so that a host's readout follows every
// change a user can make.
struct ParamRow {
  const char* name;
  const char* lowText;
  const char* highText;
  const char* defaultText;
};

TEST(EffectDefinition, ParametersAsAHostShowsThem) {
  const ParamRow rows[] = {
      {"Mic Placement", "0.0", "10.0", "0.0"},
      {"Cabinet Size", "0.0", "10.0", "5.0"},
      {"Character", "0.0", "10.0", "5.0"},
      {"Output", "0.0", "10.0", "5.0"},
      {"Bypass", "0", "1", "1"},
  };
  EffectRig rig;
  ASSERT_EQ(rig.effect->NumParams(), 5);
  for (int i = 0; i < 5; ++i) {
    IParamRecord p = *rig.effect->GetParam(i);
    SCOPED_TRACE(rows[i].name);
    EXPECT_STREQ(p.name, rows[i].name);
    EXPECT_TRUE(p.canAutomate);
    EXPECT_EQ(p.FormatValueText(p.value, ParamValueForm::Plain), rows[i].defaultText);
    EXPECT_EQ(p.PlainFromNormalized(p.DefaultNormalized()), p.value);
    EXPECT_EQ(p.FormatValueText(0.0, ParamValueForm::Normalized), rows[i].lowText);
    EXPECT_EQ(p.FormatValueText(1.0, ParamValueForm::Normalized), rows[i].highText);
    p.ApplyNormalized(0.0);
    const double low = p.value;
    p.ApplyNormalized(1.0);
    EXPECT_EQ(low, p.minValue);
    EXPECT_EQ(p.value, p.maxValue);
    // Up the range in the parameter's own steps: values rise, texts differ.
    std::string previous;
    double last = -1.0;
    for (double v = p.minValue; v <= p.maxValue; v += p.step) {
      p.SetPlainClamped(v);
      EXPECT_GT(p.value, last) << v;
      const std::string text = p.FormatValueText(p.value, ParamValueForm::Plain);
      EXPECT_NE(text, previous) << v;
      previous = text;
      last = p.value;
    }
  }
}

TEST(EffectDefinition, BypassSnapsToWholeSteps) {
  EffectRig rig;
  rig.effect->SetNormalizedValue(TORVA::kBypass, 0.4);
  EXPECT_EQ(rig.effect->GetParam(TORVA::kBypass)->value, 0.0);
  rig.effect->SetNormalizedValue(TORVA::kBypass, 0.5);
  EXPECT_EQ(rig.effect->GetParam(TORVA::kBypass)->value, 1.0);
}

TEST(EffectDefinition, DefaultPresetHoldsTheDefaults) {
  EffectRig rig;
  rig.effect->SetPlainValue(TORVA::kSize, 9.0);
  rig.effect->SetPlainValue(TORVA::kBypass, 0.0);
  ASSERT_TRUE(rig.effect->LoadPreset(0));
  EXPECT_EQ(rig.effect->GetParam(TORVA::kSize)->value, 5.0);
  EXPECT_EQ(rig.effect->GetParam(TORVA::kBypass)->value, 1.0);
}

}  // namespace
