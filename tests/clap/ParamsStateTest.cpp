// Parameters and state through the module: each parameter's info, its
// texts against the effect's own (the texts every format shows), the text
// round trips, and state through streams of any grain, garbage refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "framework/offline/IFxOffline.h"
#include "tests/common/clap/ClapTestHost.h"

using namespace claphost;

namespace {

struct ParamCase {
  clap_id id;
  const char* name;
  double min, max, def;
  bool stepped;
};

const ParamCase kParams[] = {
    {kMic, "Mic Placement", 0.0, 10.0, 0.0, false},
    {kSize, "Cabinet Size", 0.0, 10.0, 5.0, false},
    {kCharacter, "Character", 0.0, 10.0, 5.0, false},
    {kOutput, "Output", 0.0, 10.0, 5.0, false},
    {kBypass, "Bypass", 0.0, 1.0, 1.0, true},
};

TEST(ClapParams, InfoOfEachParameter) {
  TestHost host;
  ClapInstance fx(host);
  ASSERT_TRUE(fx.Ok());
  const clap_plugin_params* params = fx.Params();
  ASSERT_EQ(params->count(fx.Plugin()), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    const ParamCase& c = kParams[i];
    clap_param_info info;
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_TRUE(params->get_info(fx.Plugin(), i, &info));
    EXPECT_EQ(info.id, c.id) << "ids are the indexes";
    EXPECT_STREQ(info.name, c.name);
    EXPECT_STREQ(info.module, "");
    EXPECT_EQ(info.min_value, c.min) << c.name;
    EXPECT_EQ(info.max_value, c.max) << c.name;
    EXPECT_EQ(info.default_value, c.def) << c.name;
    EXPECT_TRUE(info.flags & clap::kParamIsAutomatable) << c.name;
    EXPECT_EQ((info.flags & clap::kParamIsStepped) != 0, c.stepped) << c.name;
    EXPECT_FALSE(info.flags & clap::kParamIsBypass)
        << c.name << ": the effect's Bypass runs the cabinet at 1, the opposite of a host bypass";
    EXPECT_EQ(fx.Value(c.id), c.def) << c.name << ": defaults after init";
  }
  clap_param_info info;
  EXPECT_FALSE(params->get_info(fx.Plugin(), 5, &info));
  double v = 0.0;
  EXPECT_FALSE(params->get_value(fx.Plugin(), 5, &v));
  EXPECT_FALSE(params->get_value(fx.Plugin(), clap::kInvalidId, &v));
}

// value -> text is the effect's own text (the one VST2 and VST3 show);
// text -> value -> text is stable, and the value read back is exact.
TEST(ClapParams, TextsAgreeWithTheEffectAndRoundTrip) {
  TestHost host;
  ClapInstance fx(host);
  std::unique_ptr<IFxOffline> effect(CreatePluginInstance(nullptr));
  const clap_plugin_params* params = fx.Params();
  for (const ParamCase& c : kParams) {
    for (int k = 0; k <= 20; ++k) {
      const double v = c.min + (c.max - c.min) * k / 20.0;
      const double stepped = c.stepped ? std::round(v) : v;
      char text[256];
      ASSERT_TRUE(params->value_to_text(fx.Plugin(), c.id, stepped, text, sizeof text));
      EXPECT_EQ(
          std::string(text),
          effect->GetParam(static_cast<int>(c.id))->FormatValueText(stepped, ParamValueForm::Plain))
          << c.name;
      double back = -1.0;
      ASSERT_TRUE(params->text_to_value(fx.Plugin(), c.id, text, &back)) << text;
      char again[256];
      ASSERT_TRUE(params->value_to_text(fx.Plugin(), c.id, back, again, sizeof again));
      EXPECT_STREQ(again, text) << c.name;
      double twice = -1.0;
      ASSERT_TRUE(params->text_to_value(fx.Plugin(), c.id, again, &twice));
      EXPECT_EQ(twice, back) << c.name;
    }
  }
  // Capacity is respected: one byte holds only the terminator.
  char tiny[4] = {'x', 'x', 'x', 'x'};
  ASSERT_TRUE(params->value_to_text(fx.Plugin(), kSize, 5.0, tiny, 1));
  EXPECT_EQ(tiny[0], '\0');
  EXPECT_EQ(tiny[1], 'x');
  double v = 0.0;
  for (const char* bad : {"", "abc", "dB"}) {
    EXPECT_FALSE(params->text_to_value(fx.Plugin(), kSize, bad, &v)) << bad;
  }
  EXPECT_FALSE(params->text_to_value(fx.Plugin(), kSize, nullptr, &v));
  EXPECT_FALSE(params->value_to_text(fx.Plugin(), 9, 1.0, tiny, 4));
  EXPECT_FALSE(params->value_to_text(fx.Plugin(), kSize, std::nan(""), tiny, 4));
  ASSERT_TRUE(params->text_to_value(fx.Plugin(), kSize, "99", &v));
  EXPECT_EQ(v, 10.0) << "clamped into the range";
}

// ---------------------------------------------------------------- state

// Values a test sets through flush, as a host does outside processing.
void SetValues(ClapInstance& fx, const double (&values)[kNumParams]) {
  InputEvents events;
  for (int i = 0; i < kNumParams; ++i) events.AddValue(0, static_cast<clap_id>(i), values[i]);
  fx.Flush(events);
}

// The state an instance saves with these values.
std::vector<uint8_t> StateWith(const double (&values)[kNumParams]) {
  TestHost host;
  ClapInstance fx(host);
  SetValues(fx, values);
  return fx.Save();
}

TEST(ClapState, RoundTripsThroughOneByteStreamsToIdenticalBytes) {
  const double values[kNumParams] = {2.5, 7.0, 0.3, 9.9, 0.0};
  TestHost host;
  ClapInstance a(host);
  SetValues(a, values);
  const std::vector<uint8_t> saved = a.Save(1);
  ASSERT_EQ(saved.size(), 5u * 8u + 4u) << "five doubles and the host-bypass flag";
  // The VST3 component state's layout: the plain values, little-endian.
  for (int i = 0; i < kNumParams; ++i) {
    double stored;
    std::memcpy(&stored, saved.data() + 8 * i, 8);
    EXPECT_EQ(stored, values[i]);
  }
  EXPECT_EQ(saved, a.Save(7)) << "the same bytes whatever the grain";

  TestHost otherHost;
  ClapInstance b(otherHost);
  ASSERT_TRUE(b.Load(saved, 1));
  for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(b.Value(static_cast<clap_id>(i)), values[i]);
  EXPECT_EQ(b.Save(23), saved);
}

// A loaded state tells the host to read the values again only when values
// it holds (read, sent or received) changed. A host restoring a session
// loads the state into a new instance before it reads anything: told of
// new values there, Qtractor marks the session it just opened modified.
TEST(ClapState, TellsTheHostOnlyOfChangesToValuesItHolds) {
  const double values[kNumParams] = {2.5, 7.0, 0.3, 9.9, 0.0};
  const std::vector<uint8_t> saved = StateWith(values);
  const double defaultValues[kNumParams] = {0.0, 5.0, 5.0, 5.0, 1.0};
  const std::vector<uint8_t> defaults = StateWith(defaultValues);

  enum class Before { Nothing, ReadAValue, SentAValue, ReadTheSameValues };
  struct Case {
    const char* what;
    Before before;
    int rescans;
  };
  const Case cases[] = {
      {"a new instance the host has read nothing of (a session restored)", Before::Nothing, 0},
      {"the host read a value", Before::ReadAValue, 1},
      {"the host sent a value", Before::SentAValue, 1},
      {"the host read values the state leaves as they are", Before::ReadTheSameValues, 0},
  };
  for (const Case& c : cases) {
    TestHost host;
    ClapInstance fx(host);
    switch (c.before) {
      case Before::Nothing: break;
      case Before::ReadAValue: fx.Value(kOutput); break;
      case Before::SentAValue: {
        InputEvents one;
        one.AddValue(0, kMic, 1.0);
        fx.Flush(one);
        break;
      }
      case Before::ReadTheSameValues:
        ASSERT_TRUE(fx.Load(saved));
        fx.Value(kSize);
        break;
    }
    ASSERT_TRUE(fx.Load(saved, 17)) << c.what;
    EXPECT_EQ(host.rescans, c.rescans) << c.what;
    if (c.rescans > 0) {
      EXPECT_EQ(host.lastRescanFlags, clap::kParamRescanValues) << c.what;
    }
    for (int i = 0; i < kNumParams; ++i) {
      EXPECT_EQ(fx.Value(static_cast<clap_id>(i)), values[i]) << c.what;
    }
    // Once the host holds the values, a state that changes them is told.
    ASSERT_TRUE(fx.Load(defaults));
    EXPECT_EQ(host.rescans, c.rescans + 1) << c.what;
  }
}

// A state can arrive while the audio thread processes.
TEST(ClapState, LoadsWhileProcessing) {
  const double values[kNumParams] = {1.0, 2.0, 3.0, 4.0, 1.0};
  const std::vector<uint8_t> saved = StateWith(values);
  TestHost host;
  ClapInstance fx(host);
  ASSERT_TRUE(fx.Activate(44100.0, 256));
  ASSERT_TRUE(fx.Start());
  AudioBlock block(2, 256, SampleSize::Single, Placement::Separate);
  std::thread audio([&] {
    for (int i = 0; i < 200; ++i) {
      block.FillNoise(i, 256);
      ASSERT_EQ(fx.Process(block, 256), clap::kProcessContinue);
    }
  });
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(fx.Load(saved, 3));
  audio.join();
  EXPECT_EQ(fx.Value(kCharacter), 3.0);
}

std::vector<uint8_t> WithDouble(std::vector<uint8_t> bytes, int index, double v) {
  std::memcpy(bytes.data() + 8 * index, &v, 8);
  return bytes;
}

// Damaged data is refused whole and leaves every value as it was. A finite
// value outside its range is not damage: it loads clamped, as in every
// format.
TEST(ClapState, GarbageIsRefusedWithoutTouchingTheSettings) {
  TestHost host;
  ClapInstance good(host);
  const std::vector<uint8_t> valid = good.Save();
  std::vector<uint8_t> random(1 << 20);
  std::mt19937 rng(17);
  for (uint8_t& b : random) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> badFlag = valid;
  badFlag[40] = 2;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one byte short", std::vector<uint8_t>(valid.begin(), valid.end() - 1)},
      {"one byte long",
       [&] {
         auto b = valid;
         b.push_back(0);
         return b;
       }()},
      {"1 MiB of random bytes", random},
      {"random bytes of the right length",
       std::vector<uint8_t>(random.begin(), random.begin() + valid.size())},
      {"a NaN value", WithDouble(valid, kSize, std::nan(""))},
      {"an infinite value", WithDouble(valid, kMic, INFINITY)},
      {"a host-bypass flag of 2", badFlag},
  };
  const double values[kNumParams] = {6.0, 6.0, 6.0, 6.0, 0.0};
  for (const Case& c : cases) {
    TestHost h;
    ClapInstance fx(h);
    SetValues(fx, values);
    EXPECT_FALSE(fx.Load(c.bytes, 17)) << c.what;
    for (int i = 0; i < kNumParams; ++i) {
      EXPECT_EQ(fx.Value(static_cast<clap_id>(i)), values[i]) << c.what;
    }
    EXPECT_EQ(h.rescans, 0) << c.what;
  }
  TestHost h;
  ClapInstance fx(h);
  SetValues(fx, values);
  EXPECT_TRUE(fx.Load(WithDouble(WithDouble(valid, kOutput, 11.0), kSize, -3.0), 17));
  EXPECT_EQ(fx.Value(kOutput), 10.0);
  EXPECT_EQ(fx.Value(kSize), 0.0);
  EXPECT_EQ(h.rescans, 1);
}

// A stream that fails part-way is a failed load.
TEST(ClapState, StreamErrorsFailCleanly) {
  TestHost host;
  ClapInstance fx(host);
  const clap_plugin_state* state = fx.State();
  clap_istream failing = {nullptr,
                          [](const clap_istream*, void*, uint64_t) -> int64_t { return -1; }};
  EXPECT_FALSE(state->load(fx.Plugin(), &failing));
  clap_ostream full = {nullptr,
                       [](const clap_ostream*, const void*, uint64_t) -> int64_t { return 0; }};
  EXPECT_FALSE(state->save(fx.Plugin(), &full)) << "a stream that takes nothing";
  EXPECT_FALSE(state->load(fx.Plugin(), nullptr));
  EXPECT_FALSE(state->save(fx.Plugin(), nullptr));
}

}  // namespace
