/*
 * Loads a VST2 module, makes an effect from its VSTPluginMain export and gets it ready to run a
 * test block, so tests can send raw opcodes, check parameters and process audio. The constructor
 * opens the effect, sets 48000 Hz and 512-frame blocks and switches it on, in that order. Later
 * calls reach the effect through effect_. Each module stays in a process-wide map keyed by path,
 * shared by every instance and guarded by a mutex.
 */
#include "tests/misuse/Vst2Instance.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "tests/common/ModuleLibrary.h"

namespace {

using EntryProc = AEffect* (*)(audioMasterCallback);

// Any thread: answers nothing but the version.
VstIntPtr SilentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  // Answers 2400 to audioMasterVersion and 0 to every other opcode, so the effect gets nothing
  // else from its host.
  return opcode == audioMasterVersion ? 2400 : 0;
}

// Modules stay loaded until the process ends, as hosts keep them.
EntryProc EntryOf(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<ModuleLibrary>> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  // operator[] makes an empty slot on a path's first use. A module that failed to load keeps its
  // slot, so later calls return nullptr without trying again.
  auto& library = loaded[path];
  if (!library) library = std::make_unique<ModuleLibrary>(path);
  return library->IsLoaded() ? reinterpret_cast<EntryProc>(library->Symbol("VSTPluginMain"))
                             : nullptr;
}

double Signal(int channel, int frame) {
  // Stays within ±0.5, and channel 1 runs at twice channel 0's rate; for example, channel 1 at
  // frame 0 gives 0.5 * sin(0.026) ≈ 0.013.
  return 0.5 * std::sin(0.013 * (frame + 1) * (channel + 1));
}

}  // namespace

Vst2Instance::Vst2Instance(const std::string& path) {
  EntryProc entry = EntryOf(path);
  if (!entry) return;
  AEffect* effect = entry(SilentHost);
  // An effect without kEffectMagic is not stored, so it gets no effOpen and no effClose.
  if (!effect || effect->magic != kEffectMagic) return;
  effect_ = effect;
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  Dispatch(effSetBlockSize, 0, 512);
  Dispatch(effMainsChanged, 0, 1);
}

Vst2Instance::~Vst2Instance() {
  if (effect_) effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr Vst2Instance::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
  // Does not check effect_, so call it only when the constructor got as far as storing the effect.
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

bool Vst2Instance::ParametersInRange() const {
  for (VstInt32 i = 0; i < effect_->numParams; ++i) {
    const float v = effect_->getParameter(effect_, i);
    // Written as a negation so that NaN also fails.
    if (!(v >= 0.0f && v <= 1.0f)) return false;
  }
  return true;
}

bool Vst2Instance::ProcessIsFinite(int frames, bool doublePrecision) {
  // A negative frame count gives empty buffers, but the effect is still passed frames unchanged.
  const size_t n = static_cast<size_t>(frames > 0 ? frames : 0);
  bool finite = true;
  if (doublePrecision) {
    // Both channels share one planar buffer: channel 0 fills the first n samples and channel 1 the
    // next n. Zeroing the output each call keeps values from an earlier block from being checked.
    in64_.resize(2 * n);
    out64_.assign(2 * n, 0.0);
    for (size_t f = 0; f < n; ++f) {
      in64_[f] = Signal(0, int(f));
      in64_[n + f] = Signal(1, int(f));
    }
    double* in[2] = {in64_.data(), in64_.data() + n};
    double* out[2] = {out64_.data(), out64_.data() + n};
    effect_->processDoubleReplacing(effect_, in, out, frames);
    for (double v : out64_) finite = finite && std::isfinite(v);
  } else {
    in32_.resize(2 * n);
    out32_.assign(2 * n, 0.0f);
    for (size_t f = 0; f < n; ++f) {
      in32_[f] = static_cast<float>(Signal(0, int(f)));
      in32_[n + f] = static_cast<float>(Signal(1, int(f)));
    }
    float* in[2] = {in32_.data(), in32_.data() + n};
    float* out[2] = {out32_.data(), out32_.data() + n};
    effect_->processReplacing(effect_, in, out, frames);
    for (float v : out32_) finite = finite && std::isfinite(v);
  }
  return finite;
}
