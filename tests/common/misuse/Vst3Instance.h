#pragma once
// One effect of the built VST3 module, reached only through its exports
// (ModuleEntry, GetPluginFactory) and the interfaces the object offers, for
// the misuse storm and the fuzz targets.
//
// Threads: any; the object is the module's to serialise.
#include <atomic>
#include <string>
#include <vector>

#include "framework/vst3/Vst3Controller.h"
#include "tests/common/misuse/StereoBuffers.h"

class Vst3Instance {
 public:
  // Host ids of the binding's two extra parameters.
  static constexpr vst3::ParamID kProgramSelectParamId = 0x70727374;
  static constexpr vst3::ParamID kHostBypassParamId = 0x62706173;

  // Loads the module at `path` (once per process and path), creates the
  // effect, initializes it and sets it up: stereo buses, 32-bit samples, 512
  // frames, 48 kHz, buses and processing active.
  explicit Vst3Instance(const std::string& path);
  // Inactive, terminated, released.
  ~Vst3Instance();
  Vst3Instance(const Vst3Instance&) = delete;
  Vst3Instance& operator=(const Vst3Instance&) = delete;

  bool Ok() const { return component && processor && controller; }

  // Every parameter (the five of the effect and the host bypass) finite and
  // inside 0..1 as getParamNormalized reports it.
  bool ParametersInRange() const;
  // One process call over `frames` frames of a test signal in the sample size
  // of the last set-up that was taken; true when every output sample is
  // finite or the call refused the block (and said so).
  bool ProcessIsFinite(int frames, vst3::IParameterChanges* changes = nullptr);
  // setupProcessing; remembers the sample size when the set-up is taken.
  vst3::tresult Setup(vst3::int32 sampleSize, vst3::int32 maxBlock, double rate);

  vst3::IComponent* component = nullptr;
  vst3::IAudioProcessor* processor = nullptr;
  vst3::IEditController* controller = nullptr;

 private:
  // The audio thread reads it while a set-up thread may change it.
  std::atomic<vst3::int32> sampleSize_{vst3::kSample32};
  StereoBuffers<float> buffers32_;
  StereoBuffers<double> buffers64_;
};
