#pragma once
// One effect of the built VST2 module, reached only through its export
// (VSTPluginMain) and its record, for the misuse storm and the fuzz targets.
// The host behind it answers every audioMaster request with 0 (the version
// with 2400).
//
// Threads: any; the record's callbacks are the module's to serialise.
#include <string>
#include <vector>

#include "framework/vst2/VstInterface.h"
#include "tests/common/misuse/StereoBuffers.h"

class Vst2Instance {
 public:
  // Loads the module at `path` (once per process and path), creates one
  // effect and opens it (effOpen, 48 kHz, 512 frames, resumed). Ok() is false
  // when the module or the effect could not be had.
  explicit Vst2Instance(const std::string& path);
  // effClose.
  ~Vst2Instance();
  Vst2Instance(const Vst2Instance&) = delete;
  Vst2Instance& operator=(const Vst2Instance&) = delete;

  bool Ok() const { return effect_ != nullptr; }
  AEffect* Effect() const { return effect_; }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

  // Every parameter finite and inside 0..1 as getParameter reports it.
  bool ParametersInRange() const;
  // processReplacing (or processDoubleReplacing) over `frames` frames of a
  // test signal; true when every output sample is finite.
  bool ProcessIsFinite(int frames, bool doublePrecision = false);

 private:
  AEffect* effect_ = nullptr;
  StereoBuffers<float> buffers32_;
  StereoBuffers<double> buffers64_;
};
