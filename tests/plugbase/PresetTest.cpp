/*
 * Tests of the plug-in state and preset formats, run on FivePlugin, a TestPlugin with five
 * parameters. A single state is an 8-byte header from InitChunkWithVersion followed by one double
 * per parameter, and a bank puts a name and a flag before each preset's body. Reads are checked to
 * be all-or-nothing: CheckState and UnserializeState agree, and refused state or bank input leaves
 * values, preset names, flags and the changed record untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/plugbase/TestPlugin.h"

namespace {

// Five parameters shaped like the cabinet effect's: four knobs 0..10 and an
// integer switch 0..1, values 0, 5, 5, 5, 1.
class FivePlugin : public TestPlugin {
 public:
  // Parameter 4 is the switch at 1 and the four knobs default to 0, 5, 5, 5, so Values() of a
  // fresh plug is {0, 5, 5, 5, 1}, the order every serialized body uses.
  explicit FivePlugin(int presets = 1) : TestPlugin("1-1 2-2", 5, presets) {
    GetParam(4)->SetUpInteger("Switch", 1, 0, 1, "", "");
    const double defaults[] = {0, 5, 5, 5};
    for (int i = 0; i < 4; ++i)
      GetParam(i)->SetUpNumeric("Knob", defaults[i], 0, 10, 0.1, "", "", 1.0);
  }
  // Reads each parameter's live value in index order, the same order the state bodies store them
  // in.
  std::vector<double> Values() {
    std::vector<double> v;
    for (int i = 0; i < NumParams(); ++i) v.push_back(GetParam(i)->value);
    return v;
  }
};

std::vector<uint8_t> Bytes(const StateChunk& c) {
  // An empty chunk yields an empty vector without touching Data(), which is null for an empty
  // chunk.
  return c.Size() ? std::vector<uint8_t>(c.Data(), c.Data() + c.Size()) : std::vector<uint8_t>();
}

// keepBytes truncates the written doubles to build short bodies: for example, three doubles cut to
// 16 bytes leave only two whole values.
StateChunk Doubles(std::initializer_list<double> values, int keepBytes = -1) {
  StateChunk c;
  for (double v : values) c.PutDouble(v);
  if (keepBytes >= 0) c.Resize(keepBytes);
  return c;
}

TEST(StateFormat, ProgramChunkLayout) {
  FivePlugin plug;
  StateChunk chunk;
  IFxBase::InitChunkWithVersion(chunk);
  ASSERT_TRUE(plug.SerializeState(chunk));
  // 48 = 8 header bytes + 5 parameters × 8 bytes per double.
  ASSERT_EQ(chunk.Size(), 48);
  const std::vector<uint8_t> header = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(chunk.Data(), chunk.Data() + 8), header);
  const double expected[] = {0, 5, 5, 5, 1};
  for (int i = 0; i < 5; ++i) {
    double v;
    std::memcpy(&v, chunk.Data() + 8 + 8 * i, 8);
    EXPECT_EQ(v, expected[i]);
  }
}

TEST(StateFormat, BankChunkLayout) {
  FivePlugin plug;
  plug.FillDefaultPresets("-", 1);
  StateChunk chunk;
  IFxBase::InitChunkWithVersion(chunk);
  ASSERT_TRUE(plug.SerializePresets(chunk));
  // 54 = 8 header bytes + 6 bytes for the one preset's name and flag + 40 bytes of parameter body.
  ASSERT_EQ(chunk.Size(), 54);
  const std::vector<uint8_t> record = {0x01, 0x00, 0x00, 0x00, 0x2D, 0x01};
  EXPECT_EQ(std::vector<uint8_t>(chunk.Data() + 8, chunk.Data() + 14), record);
  StateChunk body;
  plug.SerializeParams(body);
  // The preset's stored body must equal what SerializeParams writes for the live values, with no
  // header of its own.
  EXPECT_EQ(std::vector<uint8_t>(chunk.Data() + 14, chunk.Data() + 54), Bytes(body));
}

// A state body loads whole or not at all: one that is short or holds a value
// that is not finite changes nothing and calls no hook; a whole one sets
// every value (finite ones out of range clamped) and then runs ParamChanged
// for every parameter.
TEST(StateRead, BodiesLoadWholeOrNotAtAll) {
  struct Case {
    const char* what;
    StateChunk chunk;
    int start;
    int result;
    std::vector<double> values;
  };
  // Every read starts from values no default and no chunk here holds, so
  // that a value kept or set each shows.
  const std::vector<double> before = {2, 3, 4, 6, 0};
  const std::vector<int> all = {0, 1, 2, 3, 4};
  // A result is the position just after the body: 40 from start 0, or 48 from start 8, where the
  // first double is skipped. 39 bytes is one short of five doubles, and extra trailing doubles are
  // ignored. Clamping follows each range: -4 and 12 go to the knob bounds 0 and 10, while 0.5 lies
  // inside the switch's 0..1 and is kept.
  Case cases[] = {
      {"16 bytes: refused", Doubles({7, 8, 9}, 16), 0, -1, before},
      {"39 bytes: refused", Doubles({7, 8, 9, 1, 1}, 39), 0, -1, before},
      {"longer than needed", Doubles({1, 2, 3, 4, 1, 99, 99}), 0, 40, {1, 2, 3, 4, 1}},
      {"out of range clamped", Doubles({-4, 12, 5, 5, 0.5}), 0, 40, {0, 10, 5, 5, 0.5}},
      {"a NaN: refused", Doubles({1, 2, NAN, 4, 1}), 0, -1, before},
      {"an infinity: refused", Doubles({1, 2, 3, 4, -INFINITY}), 0, -1, before},
      {"negative start reads nothing", Doubles({1, 2, 3, 4, 1}), -1, -1, before},
      {"empty: refused", StateChunk(), 0, -1, before},
      {"after a header", Doubles({0, 1, 2, 3, 4, 1}), 8, 48, {1, 2, 3, 4, 1}},
  };
  for (Case& c : cases) {
    FivePlugin plug;
    // changed must end empty on refusal, so setting these starting values must record no
    // ParamChanged call.
    for (int i = 0; i < 5; ++i) plug.GetParam(i)->SetPlainClamped(before[i]);
    // CheckState runs first and must leave values and hooks alone, since the expectations below
    // count only UnserializeState's effects.
    EXPECT_EQ(plug.CheckState(c.chunk, c.start), c.result) << c.what;
    EXPECT_EQ(plug.UnserializeState(c.chunk, c.start), c.result) << c.what;
    EXPECT_EQ(plug.Values(), c.values) << c.what;
    EXPECT_EQ(plug.changed, c.result < 0 ? std::vector<int>() : all) << c.what;
  }
}

TEST(Presets, FillDefaultPresetsUsesFirstFreeSlots) {
  FivePlugin plug(3);
  plug.FillDefaultPresets("-", 1);
  plug.GetParam(0)->value = 2.0;
  // This pass captures parameter 0 at 2.0 into slots 1 and 2, named Empty when no name is given.
  // Slot 0 is already filled and is skipped, and nothing goes past slot 2.
  plug.FillDefaultPresets(nullptr, 5);  // more passes than free slots
  EXPECT_STREQ(plug.GetPreset(0)->name, "-");
  EXPECT_STREQ(plug.GetPreset(1)->name, "Empty");
  EXPECT_STREQ(plug.GetPreset(2)->name, "Empty");
  // A preset state is the bare 40-byte body, with no version header.
  EXPECT_EQ(plug.GetPreset(0)->state.Size(), 40);
  double v;
  plug.GetPreset(1)->state.GetDouble(&v, 0);
  EXPECT_EQ(v, 2.0);
}

TEST(Presets, LoadPreset) {
  FivePlugin plug(3);
  plug.FillDefaultPresets("-", 1);
  // With three slots, 3 and -1 are out of range and must not call OnPresetChanged.
  EXPECT_FALSE(plug.LoadPreset(3));
  EXPECT_FALSE(plug.LoadPreset(-1));
  EXPECT_EQ(plug.presetChanges, 0);

  plug.GetParam(1)->value = 9.0;
  ASSERT_TRUE(plug.LoadPreset(1));  // uninitialized: captures the live state
  EXPECT_STREQ(plug.GetPreset(1)->name, "user preset 1");
  EXPECT_TRUE(plug.GetPreset(1)->initialized);
  EXPECT_EQ(plug.CurrentPresetIndex(), 1);
  ASSERT_TRUE(plug.LoadPreset(2));
  EXPECT_STREQ(plug.GetPreset(2)->name, "user preset 2");

  ASSERT_TRUE(plug.LoadPreset(0));
  EXPECT_EQ(plug.Values(), (std::vector<double>{0, 5, 5, 5, 1}));
  // Three successful loads give three OnPresetChanged calls, and slot 0 still holds the defaults
  // captured by the first fill.
  EXPECT_EQ(plug.presetChanges, 3);

  plug.GetParam(1)->value = 7.0;
  // 12 bytes hold only one whole double, so the load is refused.
  plug.GetPreset(1)->state.Resize(12);  // short: refused, nothing changes
  EXPECT_FALSE(plug.LoadPreset(1));
  EXPECT_EQ(plug.CurrentPresetIndex(), 0);
  EXPECT_EQ(plug.Values(), (std::vector<double>{0, 7, 5, 5, 1}));
}

TEST(Presets, ModifyCurrentPreset) {
  FivePlugin plug(2);
  plug.FillDefaultPresets("-", 1);
  plug.GetParam(3)->value = 1.5;
  plug.ModifyCurrentPreset(nullptr);
  EXPECT_STREQ(plug.GetPreset(0)->name, "-");
  // Names longer than 255 characters are cut to 255, while a null name keeps the old one.
  plug.ModifyCurrentPreset(std::string(400, 'q').c_str());
  EXPECT_EQ(std::string(plug.GetPreset(0)->name), std::string(255, 'q'));
  double v;
  // Offset 24 is parameter 3's double (3 × 8).
  plug.GetPreset(0)->state.GetDouble(&v, 24);
  EXPECT_EQ(v, 1.5);
}

TEST(Presets, BankRoundTripRestoresCurrentPreset) {
  FivePlugin source(2);
  source.GetParam(0)->value = 3.0;
  source.FillDefaultPresets("first", 1);
  source.GetParam(0)->value = 6.0;
  source.FillDefaultPresets("second", 1);
  StateChunk bank;
  ASSERT_TRUE(source.SerializePresets(bank));

  FivePlugin target(2);
  // The whole bank is consumed, so the result equals its size.
  EXPECT_EQ(target.UnserializePresets(bank, 0), bank.Size());
  EXPECT_STREQ(target.GetPreset(0)->name, "first");
  EXPECT_STREQ(target.GetPreset(1)->name, "second");
  EXPECT_EQ(target.GetParam(0)->value, 3.0);  // current preset 0 restored last
  EXPECT_TRUE(target.GetPreset(1)->initialized);
}

// A bank damaged anywhere is refused before any preset or value changes: its
// names, flags, states and the live values all stay as they were.
TEST(Presets, BrokenBanksChangeNothing) {
  struct Case {
    const char* what;
    int32_t secondLength;
    double secondValue;
    int cut;  // bytes cut from the end
  };
  // Each bank holds two hand-built records: a PutText name, a PutBool flag and a 40-byte body. The
  // second name's length is written raw, so it can disagree with the single byte that follows. A
  // cut of 1 leaves the second body at 39 bytes, and a cut of 41 removes that body and its flag.
  // INT32_MAX cannot be added to a position without overflow.
  for (const Case& c :
       {Case{"name beyond the end", 1000, 1, 0}, Case{"negative name length", -8, 1, 0},
        Case{"absurd name length", INT32_MAX, 1, 0}, Case{"second state short", 1, 1, 1},
        Case{"second flag missing", 1, 1, 41}, Case{"a NaN in the second state", 1, NAN, 0}}) {
    FivePlugin target(2);
    target.FillDefaultPresets("orig", 2);
    // Slot 1 is marked uninitialized, so any overwrite of its flag by the refused bank would show.
    target.GetPreset(1)->initialized = false;
    target.GetParam(0)->value = 2.0;
    StateChunk bank;
    bank.PutText("A");
    bank.PutBool(true);
    StateChunk body = Doubles({4, 4, 4, 4, 1});
    bank.PutBytes(body.Data(), body.Size());
    bank.PutInt32(c.secondLength);
    bank.PutBytes("B", 1);
    bank.PutBool(true);
    body = Doubles({c.secondValue, 4, 4, 4, 1});
    bank.PutBytes(body.Data(), body.Size());
    bank.Resize(bank.Size() - c.cut);

    // Cleared so that only hooks from this UnserializePresets call are counted.
    target.changed.clear();
    EXPECT_EQ(target.UnserializePresets(bank, 0), -1) << c.what;
    EXPECT_STREQ(target.GetPreset(0)->name, "orig") << c.what;
    EXPECT_STREQ(target.GetPreset(1)->name, "orig") << c.what;
    EXPECT_FALSE(target.GetPreset(1)->initialized) << c.what;
    EXPECT_EQ(target.GetParam(0)->value, 2.0) << c.what;
    EXPECT_TRUE(target.changed.empty()) << c.what;
  }
}

}  // namespace
