/*
 * Wraps one LV2 plug-in instance for the misuse tests. The constructor gets the descriptor through
 * lv2_descriptor, instantiates it, connects the control ports to floats owned here and activates
 * it. RunIsFinite connects the audio ports to newly prepared buffers and runs one block. The
 * destructor deactivates and cleans up only when instantiation succeeded.
 */
#include "tests/common/misuse/Lv2Instance.h"

#include <lv2/core/lv2.h>

#include "tests/common/ModuleLibrary.h"

namespace {

using EntryProc = const LV2_Descriptor* (*)(uint32_t);

EntryProc EntryOf(const std::string& path) {
  return reinterpret_cast<EntryProc>(KeptModuleSymbol(path, "lv2_descriptor"));
}

}  // namespace

Lv2Instance::Lv2Instance(const std::string& path, uint32_t index, double rate)
    : controls_(kNumControls, 0.0f) {
  EntryProc entry = EntryOf(path);
  if (!entry || !(descriptor_ = entry(index))) return;
  // Descriptor 0 is the stereo plug-in, 1 the mono one.
  channels_ = index == 0 ? 2 : 1;
  handle_ = descriptor_->instantiate(descriptor_, rate, path.c_str(), nullptr);
  if (!handle_) return;
  // Control ports come after the audio ports, so stereo puts them at 4..8 and mono at 2..6.
  const float defaults[kNumControls] = {0.0f, 5.0f, 5.0f, 5.0f, 1.0f};
  for (uint32_t i = 0; i < kNumControls; ++i) {
    controls_[i] = defaults[i];
    ConnectPort(static_cast<uint32_t>(2 * channels_) + i, &controls_[i]);
  }
  Activate();
}

Lv2Instance::~Lv2Instance() {
  if (!handle_) return;
  Deactivate();
  descriptor_->cleanup(handle_);
}

void Lv2Instance::ConnectPort(uint32_t port, void* data) {
  descriptor_->connect_port(handle_, port, data);
}

void Lv2Instance::Activate() { descriptor_->activate(handle_); }

void Lv2Instance::Deactivate() { descriptor_->deactivate(handle_); }

bool Lv2Instance::RunIsFinite(int frames) {
  // Prepare may reallocate, so the audio ports are reconnected on every run. A mono instance uses
  // only the first buffer of each pair, and the unused output half stays zero.
  buffers_.Prepare(frames);
  for (int c = 0; c < channels_; ++c) {
    ConnectPort(static_cast<uint32_t>(c), buffers_.inputs[c]);
    ConnectPort(static_cast<uint32_t>(channels_ + c), buffers_.outputs[c]);
  }
  descriptor_->run(handle_, static_cast<uint32_t>(frames));
  return buffers_.OutputsFinite();
}
