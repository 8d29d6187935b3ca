#pragma once
// One instance of a plug-in of the built LV2 binary, reached only through
// its export (lv2_descriptor) and the descriptor's callbacks, for the misuse
// storm. The host's port memory is owned here: audio buffers for a block and
// one float per control port.
//
// Threads: any; the calls are the binary's to serialise.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/misuse/StereoBuffers.h"

struct LV2_Descriptor;

class Lv2Instance {
 public:
  // Loads the binary at `path` (once per process), instantiates descriptor
  // `index` at `rate` with every port connected and activates it. Ok() is
  // false when the binary, the descriptor or the instance could not be had.
  Lv2Instance(const std::string& path, uint32_t index, double rate);
  ~Lv2Instance();
  Lv2Instance(const Lv2Instance&) = delete;
  Lv2Instance& operator=(const Lv2Instance&) = delete;

  bool Ok() const { return handle_ != nullptr; }
  int Channels() const { return channels_; }
  uint32_t NumPorts() const { return static_cast<uint32_t>(2 * channels_) + kNumControls; }
  // A control port's host memory (index among the control ports).
  float* Control(int index) { return &controls_[static_cast<size_t>(index)]; }
  void ConnectPort(uint32_t port, void* data);
  void Activate();
  void Deactivate();
  // Connects the audio ports to a test signal, runs `frames` frames; true
  // when every output sample is finite.
  bool RunIsFinite(int frames);

  static constexpr uint32_t kNumControls = 5;

 private:
  const LV2_Descriptor* descriptor_ = nullptr;
  void* handle_ = nullptr;
  int channels_ = 0;
  std::vector<float> controls_;
  StereoBuffers<float> buffers_;
};
