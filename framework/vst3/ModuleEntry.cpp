// The module's class factory and its one class: creation of the effect under
// the module-wide creation lock, and the factory export every platform has.
#include <cstring>
#include <new>

#include "framework/plugbase/ModuleCreationLock.h"
#include "framework/plugbase/ModuleExport.h"
#include "framework/plugbase/PackedVersion.h"
#include "framework/plugbase/PluginIdentity.h"
#include "framework/vst3/ClassFactory.h"
#include "framework/vst3/IFxVST3.h"
#include "framework/vst3/Vst3FactoryDefinition.h"
#include "framework/vst3/Vst3Text.h"

using namespace vst3;

namespace {
// Hosts must not race two first calls of GetPluginFactory; later calls only
// add references.
ClassFactory* gFactory = nullptr;

void ForgetFactory(ClassFactory* factory) {
  if (gFactory == factory) gFactory = nullptr;
}

// Any host thread; at most one effect is constructed at a time.
FUnknown* CreateEffect(void*) {
  IFxVST3* effect = nullptr;
  {
    ProcessLockGuard guard(ModuleCreationLock());
    try {
      effect = CreatePluginInstance(nullptr);
    } catch (...) {
      return nullptr;
    }
  }
  if (!effect) return nullptr;
  return static_cast<IAudioProcessor*>(effect);
}
}  // namespace

Uid vst3::Vst3EffectClassId() {
  const PluginIdentity& id = ModulePluginIdentity();
  return MakeUid(id.vst3ClassIdHead[0], id.vst3ClassIdHead[1], id.makerCode, id.uniqueId);
}

PFactoryInfo vst3::Vst3FactoryInfo() {
  PFactoryInfo info;
  const PluginIdentity& id = ModulePluginIdentity();
  CopyBytesField(info.vendor, sizeof info.vendor, id.makerName);
  CopyBytesField(info.url, sizeof info.url, id.makerUrl);
  CopyBytesField(info.email, sizeof info.email, id.makerEmail);
  info.flags = kUnicode;
  return info;
}

const PClassInfo2& vst3::Vst3EffectClassInfo() {
  static const PClassInfo2 info = [] {
    const PluginIdentity& id = ModulePluginIdentity();
    PClassInfo2 c;
    std::memset(&c, 0, sizeof c);
    std::memcpy(c.cid, Vst3EffectClassId().bytes, sizeof c.cid);
    c.cardinality = kManyInstances;
    CopyBytesField(c.category, sizeof c.category, kVst3AudioEffectCategory);
    CopyBytesField(c.name, sizeof c.name, id.effectName);
    c.classFlags = kSimpleModeSupported;
    CopyBytesField(c.subCategories, sizeof c.subCategories, id.vst3SubCategories);
    CopyBytesField(c.version, sizeof c.version, DottedVersionText(id.version).c_str());
    CopyBytesField(c.sdkVersion, sizeof c.sdkVersion, kVst3SdkVersion);
    return c;
  }();
  return info;
}

// Host thread. The first call builds the factory; every call hands the
// caller one reference to the same factory until the last one is released.
TORVA_MODULE_EXPORT IPluginFactory* TORVA_VST3_API GetPluginFactory() {
  if (gFactory) {
    gFactory->addRef();
    return gFactory;
  }
  ClassFactory* factory = nullptr;
  try {
    factory = new ClassFactory(Vst3FactoryInfo(), &ForgetFactory);
    factory->RegisterClass(Vst3EffectClassInfo(), &CreateEffect, nullptr);
  } catch (...) {
    if (factory) factory->release();  // a factory without its class is no use
    return nullptr;
  }
  gFactory = factory;
  return factory;
}
