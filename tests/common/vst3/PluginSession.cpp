/*
 * Creates one effect instance from the shared module and queries its processor, controller and
 * unit interfaces from that one object. It then initializes the instance with the host
 * application, and the destructor deactivates, terminates and releases. Prepare must run before
 * Process. A failing step records a test failure instead of throwing, leaving later pointers null
 * so that Ok is false.
 */
#include "tests/common/vst3/PluginSession.h"

#include <cmath>

namespace host {

ModuleLoader* SharedModule() {
  // The lambda runs only once; a failed load is kept as null, so later sessions don't retry it.
  static ModuleLoader* module = [] {
    auto* m = new ModuleLoader;
    if (!m->Load(ModuleLoader::ModulePath())) {
      delete m;
      return static_cast<ModuleLoader*>(nullptr);
    }
    return m;
  }();
  return module;
}

Uid ExpectedClassId() {
#if defined(_WIN32)
  return Uid{{'\x0D', '\xE7', '\xAE', '\xF2', '\xDE', '\x00', '\x4E', '\x4F', 'F', 'e', 'n', 'n',
              'T', 'R', 'V', '1'}};
#else
  return Uid{{'\xF2', '\xAE', '\xE7', '\x0D', '\x00', '\xDE', '\x4F', '\x4E', 'F', 'e', 'n', 'n',
              'T', 'R', 'V', '1'}};
#endif
}

PluginSession::PluginSession() {
  ModuleLoader* module = SharedModule();
  if (!module) {
    ADD_FAILURE() << "cannot load " << ModuleLoader::ModulePath();
    return;
  }
  IPluginFactory* factory = module->GetFactory();
  if (!factory) {
    ADD_FAILURE() << "no factory";
    return;
  }
  void* obj = nullptr;
  const Uid cid = ExpectedClassId();
  factory->createInstance(cid.bytes, IComponent::iid.bytes, &obj);
  // The factory reference from GetFactory is released as soon as the instance exists, as Unload
  // requires.
  factory->release();
  component = static_cast<IComponent*>(obj);
  if (!component) {
    ADD_FAILURE() << "createInstance failed";
    return;
  }
  processor = Query<IAudioProcessor>(component);
  controller = Query<IEditController>(component);
  units = Query<IUnitInfo>(component);
  EXPECT_EQ(component->initialize(&application), kResultOk);
}

PluginSession::~PluginSession() {
  if (component) {
    // setActive(0) is sent only when a processor was found, the only case in which Prepare can
    // have activated the component.
    if (processor) component->setActive(0);
    component->terminate();
  }
  if (units) units->release();
  if (controller) controller->release();
  if (processor) processor->release();
  if (component) {
    // Each queried interface held its own reference; once those are released, the creating
    // reference must be the last, so release returns 0.
    EXPECT_EQ(component->release(), 0u);
  }
}

void PluginSession::Prepare(int channels, int size, int maxBlock, double sampleRate) {
  SpeakerArrangement arr = channels == 1 ? 0x80000 : 0x3;
  ASSERT_EQ(processor->setBusArrangements(&arr, 1, &arr, 1), kResultOk);
  ProcessSetup setup{kRealtime, size, maxBlock, sampleRate};
  ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
  sampleSize = size;
  ASSERT_EQ(component->activateBus(kAudio, kInput, 0, 1), kResultOk);
  ASSERT_EQ(component->activateBus(kAudio, kOutput, 0, 1), kResultOk);
  ASSERT_EQ(component->setActive(1), kResultOk);
}

std::string PluginSession::ParamString(ParamID id, double normalized) {
  String128 text = {};
  if (controller->getParamStringByValue(id, normalized, text) != kResultOk) return "<fail>";
  char narrow[128];
  NarrowText(narrow, sizeof narrow, text);
  return narrow;
}

std::vector<std::vector<double>> TestSignal(int channels, int frames) {
  std::vector<std::vector<double>> s(channels, std::vector<double>(frames));
  for (int c = 0; c < channels; ++c) {
    for (int f = 0; f < frames; ++f) {
      // Time runs at a fixed 44100 Hz whatever rate the session uses. Channel c gets a 110 + 55·c
      // Hz tone, such as 165 Hz on channel 1, plus a 1760 Hz tone decaying as e^−3t.
      const double t = f / 44100.0;
      s[c][f] = 0.5 * std::sin(2 * 3.141592653589793 * (110.0 + 55.0 * c) * t) +
                0.25 * std::sin(2 * 3.141592653589793 * 1760.0 * t) * std::exp(-3.0 * t);
    }
  }
  return s;
}

}  // namespace host
