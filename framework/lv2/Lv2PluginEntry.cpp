// The plug-in binary's entry: lv2_descriptor hands the host one descriptor
// per channel layout, whose callbacks are thin forwards to IFxLV2 under the
// one host-call error policy.
#include <lv2/core/lv2.h>

#include <string>

#include "framework/lv2/IFxLV2.h"
#include "framework/plugbase/HostCallGuard.h"
#include "framework/plugbase/ModuleCreationLock.h"
#include "framework/plugbase/ModuleExport.h"
#include "framework/plugbase/PluginIdentity.h"

namespace {

IFxLV2* Effect(LV2_Handle handle) { return static_cast<IFxLV2*>(handle); }

// Instantiation class, any thread: one effect at a time, as in every module.
template <Lv2ChannelLayout kLayout>
LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const*) {
  return GuardHostCall(static_cast<LV2_Handle>(nullptr), [&]() -> LV2_Handle {
    ProcessLockGuard creation(ModuleCreationLock());
    IFxLV2* effect = CreatePluginInstance(nullptr);
    if (!effect->SetUp(kLayout, rate)) {
      delete effect;
      return nullptr;
    }
    return effect;
  });
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data) {
  if (handle) Effect(handle)->ConnectPort(port, data);
}

void Activate(LV2_Handle handle) {
  if (handle) Effect(handle)->Activate();
}

// Audio thread. Nothing here allocates, so nothing can throw; the guard
// still keeps any surprise out of the host.
void Run(LV2_Handle handle, uint32_t frames) {
  if (handle) GuardHostCall([&] { Effect(handle)->Run(frames); });
}

void Deactivate(LV2_Handle handle) {
  if (handle) Effect(handle)->Deactivate();
}

void Cleanup(LV2_Handle handle) { delete Effect(handle); }

const void* ExtensionData(const char*) { return nullptr; }

template <Lv2ChannelLayout Layout>
LV2_Descriptor DescriptorFor(const std::string& uri) {
  return {uri.c_str(), &Instantiate<Layout>, &ConnectPort, &Activate,
          &Run,        &Deactivate,          &Cleanup,     &ExtensionData};
}

// The URIs are made once, on the first call, and live as long as the module.
struct Descriptors {
  std::string uris[kNumLv2Layouts];
  LV2_Descriptor records[kNumLv2Layouts];
  Descriptors() {
    const PluginIdentity& identity = ModulePluginIdentity();
    uris[0] = Lv2PluginUri(identity, Lv2ChannelLayout::Stereo);
    uris[1] = Lv2PluginUri(identity, Lv2ChannelLayout::Mono);
    records[0] = DescriptorFor<Lv2ChannelLayout::Stereo>(uris[0]);
    records[1] = DescriptorFor<Lv2ChannelLayout::Mono>(uris[1]);
  }
};

}  // namespace

// Any thread, before any instance exists: the descriptor at `index`, null
// past the last.
TORVA_MODULE_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return GuardHostCall(static_cast<const LV2_Descriptor*>(nullptr), [&]() -> const LV2_Descriptor* {
    static const Descriptors descriptors;
    return index < kNumLv2Layouts ? &descriptors.records[index] : nullptr;
  });
}
