// The one binding of host channels to channel records, as the VST3, CLAP and
// LV2 bindings use it: which records connect, where each host channel's
// audio goes, and what becomes of records no offer reaches, in both sample
// sizes. The test plug-in's processing copies each input record to its
// output record, so an output shows which input it was bound to.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/plugbase/HostChannelBinding.h"
#include "tests/plugbase/TestPlugin.h"

namespace {

constexpr int kFrames = 8;
constexpr float kUntouched = -9.0f;
// Host channel names in a case: inputs A, B, C; outputs X, Y, Z; a null
// pointer '-'. An empty group offers a missing array of `count` channels.
struct Group {
  const char* channels;
  int count;
};
struct Case {
  const char* name;
  std::vector<Group> inputs, outputs;
  int offset;
  bool inputsConnected[2], outputsConnected[2];
  // What X and Y hold after the call at frame kFrames - 1: the input's
  // channel name, '0' for silence, '=' for untouched.
  char x, y;
};

const Case kCases[] = {
    {"stereo", {{"AB", 2}}, {{"XY", 2}}, 0, {true, true}, {true, true}, 'A', 'B'},
    {"a null input pointer", {{"A-", 2}}, {{"XY", 2}}, 0, {true, false}, {true, true}, 'A', '0'},
    {"no input array", {{"", 2}}, {{"XY", 2}}, 0, {false, false}, {true, true}, '0', '0'},
    {"mono on stereo records", {{"A", 1}}, {{"X", 1}}, 0, {true, false}, {true, false}, 'A', '='},
    {"outputs in two buses",
     {{"AB", 2}},
     {{"X", 1}, {"Y", 1}},
     0,
     {true, true},
     {true, true},
     'A',
     'B'},
    {"an inactive first bus",
     {{"AB", 2}},
     {{"", 1}, {"Y", 1}},
     0,
     {true, true},
     {false, true},
     '=',
     'B'},
    {"more channels than records",
     {{"ABC", 3}},
     {{"XYZ", 3}},
     0,
     {true, true},
     {true, true},
     'A',
     'B'},
    {"a span into the block", {{"AB", 2}}, {{"XY", 2}}, 3, {true, true}, {true, true}, 'A', 'B'},
    {"nothing offered", {}, {}, 0, {false, false}, {false, false}, '=', '='},
};

// Each input channel's frames carry its name's offset, so values show origin.
double InputValue(char name, int frame) { return (name - 'A' + 1) * 100.0 + frame; }

template <class Sample>
struct HostBuffers {
  std::vector<std::vector<Sample>> in, out;
  HostBuffers() : in(3, std::vector<Sample>(kFrames)), out(3, std::vector<Sample>(kFrames)) {
    for (int c = 0; c < 3; ++c) {
      for (int f = 0; f < kFrames; ++f) {
        in[c][f] = static_cast<Sample>(InputValue(static_cast<char>('A' + c), f));
      }
      std::fill(out[c].begin(), out[c].end(), static_cast<Sample>(kUntouched));
    }
  }
  // The group's pointer array; `storage` holds it for the call.
  Sample** Pointers(const Group& g, char first, std::vector<Sample*>& storage) {
    if (g.channels[0] == '\0') return nullptr;
    storage.clear();
    for (const char* p = g.channels; *p; ++p) {
      std::vector<std::vector<Sample>>& side = first == 'A' ? in : out;
      storage.push_back(*p == '-' ? nullptr : side[*p - first].data());
    }
    return storage.data();
  }
};

template <class Sample>
void CallWith(TestPlugin& plug, HostBuffers<Sample>& host, const Case& c) {
  HostChannelBinding<Sample> binding(plug);
  std::vector<std::vector<Sample*>> storage(c.inputs.size() + c.outputs.size());
  size_t s = 0;
  for (const Group& g : c.inputs) {
    binding.OfferInputs(host.Pointers(g, 'A', storage[s++]), g.count, c.offset);
  }
  for (const Group& g : c.outputs) {
    binding.OfferOutputs(host.Pointers(g, 'X', storage[s++]), g.count, c.offset);
  }
  ASSERT_TRUE(binding.Process(kFrames - c.offset));
}

template <class Sample>
void CheckCase(const Case& c) {
  SCOPED_TRACE(testing::Message() << c.name << ", " << sizeof(Sample) * 8 << "-bit");
  TestPlugin plug("2-2");
  plug.SetBlockSize(kFrames);
  // A first call with every record connected, on sound: the case's call
  // must undo it wherever it reaches no host channel, and an input record
  // left without one hears silence, not that call's block again (a
  // single-precision call leaves it in the record's scratch buffer).
  HostBuffers<Sample> warm;
  CallWith(plug, warm, kCases[0]);

  HostBuffers<Sample> host;
  CallWith(plug, host, c);
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(plug.InputChannel(r)->connected, c.inputsConnected[r]) << "input record " << r;
    EXPECT_EQ(plug.OutputChannel(r)->connected, c.outputsConnected[r]) << "output record " << r;
  }
  const char expected[2] = {c.x, c.y};
  for (int o = 0; o < 2; ++o) {
    const std::vector<Sample>& out = host.out[o];
    const int last = kFrames - 1;
    double want = kUntouched;
    if (expected[o] == '0') want = 0.0;
    if (expected[o] >= 'A' && expected[o] <= 'C') want = InputValue(expected[o], last);
    EXPECT_EQ(static_cast<double>(out[last]), want) << "output " << o;
    // Frames before the call's offset are the host's own.
    for (int f = 0; f < c.offset; ++f) EXPECT_EQ(out[f], static_cast<Sample>(kUntouched));
  }
  EXPECT_EQ(host.out[2], std::vector<Sample>(kFrames, static_cast<Sample>(kUntouched)));
}

TEST(HostChannelBinding, BindsOfferedChannelsToRecordsInOrder) {
  for (const Case& c : kCases) {
    CheckCase<float>(c);
    CheckCase<double>(c);
  }
}

// A span that starts inside the host's block reads and writes from there on:
// every frame of the span, not only the last.
TEST(HostChannelBinding, AnOffsetSpanCoversItsFramesOnly) {
  TestPlugin plug("2-2");
  plug.SetBlockSize(kFrames);
  HostBuffers<float> host;
  CallWith(plug, host, kCases[7]);
  for (int f = 0; f < kFrames; ++f) {
    const double want = f < kCases[7].offset ? kUntouched : InputValue('A', f);
    EXPECT_EQ(host.out[0][f], static_cast<float>(want)) << "frame " << f;
  }
}

}  // namespace
