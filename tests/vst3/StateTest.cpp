// The controller's state stream: the core's parameter values as
// little-endian doubles, then the host-bypass flag as a 32-bit integer.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/common/vst3/PluginSession.h"

using namespace vst3;
using host::kHostBypassParamId;
using host::MemoryStream;
using host::PluginSession;

namespace {

std::vector<uint8_t> StateBytes(std::vector<double> values, std::vector<int32_t> ints = {}) {
  std::vector<uint8_t> bytes;
  for (double v : values) {
    uint8_t b[8];
    std::memcpy(b, &v, 8);  // both targets are little-endian
    bytes.insert(bytes.end(), b, b + 8);
  }
  for (int32_t v : ints) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
  }
  return bytes;
}

std::vector<double> PlainValues(PluginSession& s) {
  std::vector<double> v;
  for (ParamID id = 0; id < 5; ++id) {
    v.push_back(s.controller->normalizedParamToPlain(id, s.controller->getParamNormalized(id)));
  }
  return v;
}

TEST(Vst3State, DefaultStateIs44Bytes) {
  PluginSession s;
  ASSERT_TRUE(s.Ok());
  MemoryStream stream;
  ASSERT_EQ(s.controller->getEditorState(&stream), kResultOk);
  EXPECT_EQ(stream.bytes_, StateBytes({0, 5, 5, 5, 1}, {0}));
}

TEST(Vst3State, RoundTripsIntoAnotherInstance) {
  PluginSession a, b;
  ASSERT_TRUE(a.Ok() && b.Ok());
  a.Prepare(2, kSample32, 64);
  const double values[] = {0.2, 0.3, 0.4, 0.5};
  for (ParamID id = 0; id < 4; ++id) a.controller->setParamNormalized(id, values[id]);
  a.controller->setParamNormalized(4, 0.0);
  host::ParamChanges bypass;
  bypass.Add(kHostBypassParamId, {{0, 1.0}});
  std::vector<std::vector<float>> none(2, std::vector<float>(64));
  auto out = none;
  ASSERT_EQ(a.Process<float>(none, out, 64, &bypass), kResultOk);
  MemoryStream stream;
  ASSERT_EQ(a.controller->getEditorState(&stream), kResultOk);
  EXPECT_EQ(stream.bytes_, StateBytes({2, 3, 4, 5, 0}, {1}));
  stream.position_ = 0;
  ASSERT_EQ(b.controller->setEditorState(&stream), kResultOk);
  EXPECT_EQ(PlainValues(b), PlainValues(a));
  EXPECT_EQ(b.controller->getParamNormalized(kHostBypassParamId), 1.0);
}

// A stream that does not deliver the whole state, silently or with a failed
// read, is refused with every setting as it was; a whole one loads, finite
// values out of range clamped, and what follows it is left to the host.
TEST(Vst3State, ShortAndFailingStreams) {
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    bool failShortReads;
    tresult result;
    std::vector<double> values;
    double bypass;
  } rows[] = {
      {"whole", StateBytes({1, 2, 3, 4, 1}, {1}), false, kResultOk, {1, 2, 3, 4, 1}, 1.0},
      {"longer than needed",
       StateBytes({1, 2, 3, 4, 1}, {0, 77}),
       false,
       kResultOk,
       {1, 2, 3, 4, 1},
       0.0},
      {"out of range values clamp",
       StateBytes({-5, 20, 3, 4, 7}, {0}),
       false,
       kResultOk,
       {0, 10, 3, 4, 1},
       0.0},
      {"no flag, read fails", StateBytes({1, 2, 3, 4, 1}), true, kResultFalse, {8, 8, 8, 8, 0}, 1.0},
      {"no flag, read short", StateBytes({1, 2, 3, 4, 1}), false, kResultFalse, {8, 8, 8, 8, 0}, 1.0},
      {"16 bytes, silent", StateBytes({7, 3}), false, kResultFalse, {8, 8, 8, 8, 0}, 1.0},
      {"16 bytes, failing", StateBytes({7, 3}), true, kResultFalse, {8, 8, 8, 8, 0}, 1.0},
      {"nothing, failing", {}, true, kResultFalse, {8, 8, 8, 8, 0}, 1.0},
      {"nothing, silent", {}, false, kResultFalse, {8, 8, 8, 8, 0}, 1.0},
  };
  for (const Row& r : rows) {
    PluginSession s;
    ASSERT_TRUE(s.Ok());
    // Values the stream must overwrite or leave alone, bypass on.
    MemoryStream before(StateBytes({8, 8, 8, 8, 0}, {1}));
    ASSERT_EQ(s.controller->setEditorState(&before), kResultOk);
    MemoryStream stream(r.bytes);
    stream.failShortReads_ = r.failShortReads;
    EXPECT_EQ(s.controller->setEditorState(&stream), r.result) << r.what;
    EXPECT_EQ(PlainValues(s), r.values) << r.what;
    EXPECT_EQ(s.controller->getParamNormalized(kHostBypassParamId), r.bypass) << r.what;
  }
}

TEST(Vst3State, NullStreams) {
  PluginSession s;
  ASSERT_TRUE(s.Ok());
  EXPECT_EQ(s.controller->getEditorState(nullptr), kResultFalse);
  EXPECT_EQ(s.controller->setEditorState(nullptr), kResultFalse);
  EXPECT_EQ(s.component->getState(nullptr), kResultFalse);
  EXPECT_EQ(s.component->setState(nullptr), kResultFalse);
  EXPECT_EQ(PlainValues(s), (std::vector<double>{0, 5, 5, 5, 1}));
}

// The component's state is what the format calls the state: a host that
// saves and restores only the component (and never the controller) must
// keep every setting. It is the controller's stream, so either pair reads
// what the other wrote.
TEST(Vst3State, TheComponentCarriesTheSameStream) {
  PluginSession a, b, c;
  ASSERT_TRUE(a.Ok() && b.Ok() && c.Ok());
  a.Prepare(2, kSample32, 64);
  const double values[] = {0.2, 0.3, 0.4, 0.5};
  for (ParamID id = 0; id < 4; ++id) a.controller->setParamNormalized(id, values[id]);
  host::ParamChanges bypass;
  bypass.Add(kHostBypassParamId, {{0, 1.0}});
  std::vector<std::vector<float>> none(2, std::vector<float>(64));
  auto out = none;
  ASSERT_EQ(a.Process<float>(none, out, 64, &bypass), kResultOk);

  MemoryStream fromComponent, fromController;
  ASSERT_EQ(a.component->getState(&fromComponent), kResultOk);
  ASSERT_EQ(a.controller->getEditorState(&fromController), kResultOk);
  EXPECT_EQ(fromComponent.bytes_, StateBytes({2, 3, 4, 5, 1}, {1}));
  EXPECT_EQ(fromComponent.bytes_, fromController.bytes_);

  fromComponent.position_ = 0;
  ASSERT_EQ(b.component->setState(&fromComponent), kResultOk);
  EXPECT_EQ(PlainValues(b), PlainValues(a));
  EXPECT_EQ(b.controller->getParamNormalized(kHostBypassParamId), 1.0);
  // A state saved through the controller loads through the component.
  fromController.position_ = 0;
  ASSERT_EQ(c.component->setState(&fromController), kResultOk);
  EXPECT_EQ(PlainValues(c), PlainValues(a));
  // Short streams behave as through the controller: refused, nothing
  // changed.
  MemoryStream shortStream(StateBytes({1, 2, 3, 4, 1}));
  shortStream.failShortReads_ = true;
  EXPECT_EQ(c.component->setState(&shortStream), kResultFalse);
  EXPECT_EQ(PlainValues(c), PlainValues(a));
}

}  // namespace
