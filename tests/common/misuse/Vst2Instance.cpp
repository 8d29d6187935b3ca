/*
 * Drives one VST2 effect through its raw record. A per-path cache keeps each module loaded, and
 * the entry point gets a host callback that answers only the version. The constructor then opens
 * the effect, sets rate and block size, and resumes it. Dispatch, ParametersInRange and
 * ProcessIsFinite all dereference effect_, so they need Ok().
 */
#include "tests/common/misuse/Vst2Instance.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "tests/common/ModuleLibrary.h"

namespace {

using EntryProc = AEffect* (*)(audioMasterCallback);

// Any thread: answers nothing but the version.
VstIntPtr SilentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// Modules stay loaded until the process ends, as hosts keep them.
EntryProc EntryOf(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<ModuleLibrary>> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  // A failed load stays in the map, so later instances for the same path fail at once without
  // retrying.
  auto& library = loaded[path];
  if (!library) library = std::make_unique<ModuleLibrary>(path);
  return library->IsLoaded() ? reinterpret_cast<EntryProc>(library->Symbol("VSTPluginMain"))
                             : nullptr;
}

}  // namespace

Vst2Instance::Vst2Instance(const std::string& path) {
  EntryProc entry = EntryOf(path);
  if (!entry) return;
  AEffect* effect = entry(SilentHost);
  // effect_ is set only after the magic check. A record without kEffectMagic therefore leaves Ok()
  // false and is never sent effClose.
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
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

bool Vst2Instance::ParametersInRange() const {
  for (VstInt32 i = 0; i < effect_->numParams; ++i) {
    const float v = effect_->getParameter(effect_, i);
    // The test is written as a negation so that a NaN, which fails both comparisons, also counts
    // as out of range.
    if (!(v >= 0.0f && v <= 1.0f)) return false;
  }
  return true;
}

bool Vst2Instance::ProcessIsFinite(int frames, bool doublePrecision) {
  if (doublePrecision) {
    buffers64_.Prepare(frames);
    // Each precision has its own buffers, so alternating 32- and 64-bit calls never share output
    // memory.
    effect_->processDoubleReplacing(effect_, buffers64_.inputs, buffers64_.outputs, frames);
    return buffers64_.OutputsFinite();
  }
  buffers32_.Prepare(frames);
  effect_->processReplacing(effect_, buffers32_.inputs, buffers32_.outputs, frames);
  return buffers32_.OutputsFinite();
}
