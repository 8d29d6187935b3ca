#pragma once
// The bundle as an LV2 host sees it, through lilv: the world holds only
// dist/<platform>/TORVA.lv2, and an Lv2Run is one plug-in instance with host
// memory behind every port.
#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "effect/TorvaIdentity.h"
#include "tests/common/DeliverableDir.h"
#include "framework/lv2/Lv2EffectInfo.h"

// Test names and messages say which plug-in.
inline void PrintTo(Lv2ChannelLayout layout, std::ostream* os) {
  *os << (layout == Lv2ChannelLayout::Stereo ? "stereo" : "mono");
}

// For INSTANTIATE_TEST_SUITE_P over the layouts.
inline std::string LayoutTestName(const ::testing::TestParamInfo<Lv2ChannelLayout>& info) {
  return info.param == Lv2ChannelLayout::Stereo ? "Stereo" : "Mono";
}

// The bundle in the build's dist/<platform>/ or an unpacked release.
inline std::string BundlePath() { return DeliverableDir() + "/TORVA.lv2/"; }

// One lilv world with the bundle loaded; the URIs a test asks about.
class Lv2World {
 public:
  Lv2World();
  ~Lv2World();
  Lv2World(const Lv2World&) = delete;
  Lv2World& operator=(const Lv2World&) = delete;

  LilvWorld* world() const { return world_; }
  // Null when the bundle has no such plug-in.
  const LilvPlugin* Plugin(Lv2ChannelLayout layout) const;
  // A node for `uri`, freed with the world.
  const LilvNode* Uri(const char* uri);

 private:
  LilvWorld* world_;
  std::vector<LilvNode*> nodes_;
};

// One instance with float buffers on every port.
class Lv2Run {
 public:
  Lv2Run(Lv2World& world, Lv2ChannelLayout layout, double rate);
  ~Lv2Run();
  bool Ok() const { return instance_ != nullptr; }
  int Channels() const { return channels_; }
  // Control ports by parameter index; the host's memory behind them.
  float& Control(int param) { return controls_[static_cast<size_t>(param)]; }
  // Disconnects (null) or reconnects a port.
  void ConnectControl(int param, bool connected);
  void ConnectAudio(bool inputs, int channel, bool connected);
  // Runs `in` (planar, one vector per channel) through in calls of at most
  // `block` frames; returns the outputs, planar.
  std::vector<std::vector<float>> Run(const std::vector<std::vector<float>>& in, int block);
  // One run call on whatever is connected now.
  void RunFrames(uint32_t frames) { lilv_instance_run(instance_, frames); }
  // The host memory of an audio port (at least one frame).
  std::vector<float>& AudioBuffer(bool inputs, int channel) {
    return (inputs ? inputs_ : outputs_)[static_cast<size_t>(channel)];
  }

 private:
  LilvInstance* instance_ = nullptr;
  int channels_;
  std::vector<float> controls_;
  std::vector<std::vector<float>> inputs_, outputs_;
};
