// The effect built without its editor layout (torva-render, the LV2 plug-in
// binary): it has no editor, the framework's editor operations do nothing,
// and parameters, state and audio work as with the editor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect/TORVA.h"
#include "framework/plugbase/ProcessLock.h"
#include "framework/plugbase/StateChunk.h"

namespace {
struct EditorlessEffect : ::testing::Test {
  std::unique_ptr<IFxOffline> fx{CreatePluginInstance(nullptr)};
  void SetUp() override { ASSERT_TRUE(fx->Prepare(48000.0, 256, 2)); }
  // One stereo block of a 220 Hz sine through the effect.
  std::vector<double> Run() {
    std::vector<double> in(256), left(256), right(256);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.25 * std::sin(0.0288 * double(i));
    std::vector<double> inR = in;
    double* inputs[] = {in.data(), inR.data()};
    double* outputs[] = {left.data(), right.data()};
    EXPECT_TRUE(fx->Process(inputs, outputs, 256));
    left.insert(left.end(), right.begin(), right.end());
    return left;
  }
};

TEST_F(EditorlessEffect, HasNoEditorInAnyForm) {
  EXPECT_EQ(fx->GetEditor(), nullptr);
  EXPECT_EQ(fx->WindowEditor(), nullptr);
  EXPECT_EQ(fx->DrivenEditor(), nullptr);
}

TEST_F(EditorlessEffect, EditorOperationsChangeNothingWhileParametersStateAndAudioWork) {
  // What an editor would call, with none there: values still reach the
  // effect, nothing else happens.
  fx->SetParameterFromEditor(TORVA::kMic, 0.3);
  EXPECT_DOUBLE_EQ(fx->GetParam(TORVA::kMic)->value, 3.0);
  EXPECT_TRUE(fx->SetPlainValue(TORVA::kSize, 7.0));
  {
    ProcessLockGuard guard(fx->Lock());
    fx->RefreshEditorControls();
  }
  fx->EditorResized(800, 600);
  EXPECT_EQ(fx->GetEditor(), nullptr);

  StateChunk state;
  ASSERT_TRUE(fx->SerializeState(state));
  std::unique_ptr<IFxOffline> copy(CreatePluginInstance(nullptr));
  ASSERT_GE(copy->UnserializeState(state, 0), 0);
  EXPECT_DOUBLE_EQ(copy->GetParam(TORVA::kMic)->value, 3.0);
  EXPECT_DOUBLE_EQ(copy->GetParam(TORVA::kSize)->value, 7.0);

  // The cabinet shapes the signal; with "Bypass" at 0 it copies it.
  const std::vector<double> shaped = Run();
  double energy = 0.0;
  for (double s : shaped) {
    ASSERT_TRUE(std::isfinite(s));
    energy += s * s;
  }
  EXPECT_GT(energy, 0.0);
  EXPECT_TRUE(fx->SetPlainValue(TORVA::kBypass, 0.0));
  const std::vector<double> copied = Run();
  for (size_t i = 0; i < 256; ++i) {
    ASSERT_EQ(copied[i], 0.25 * std::sin(0.0288 * double(i))) << i;
  }
}
}  // namespace
