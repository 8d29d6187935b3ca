/*
 * Builds one VST3 effect from the first class of the module's factory and holds its component,
 * processor and controller interfaces for the tests. Modules are loaded once per path and kept.
 * Construction runs initialize, bus arrangement, processing set-up, bus activation and setActive
 * in that order, and the destructor undoes it. Setup and ProcessIsFinite share sampleSize_, which
 * picks the buffer set a block uses.
 */
#include "tests/common/misuse/Vst3Instance.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "tests/common/vst3/HostObjects.h"
#include "tests/common/vst3/ModuleLoader.h"

using namespace vst3;

namespace {

ModuleLoader* LoaderOf(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<ModuleLoader>> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  auto& loader = loaded[path];
  // A failed load keeps its loader in the map, so later calls for that path return null without
  // loading again.
  if (!loader) {
    loader = std::make_unique<ModuleLoader>();
    loader->Load(path);
  }
  return loader->Loaded() ? loader.get() : nullptr;
}

}  // namespace

Vst3Instance::Vst3Instance(const std::string& path) {
  ModuleLoader* loader = LoaderOf(path);
  if (!loader) return;
  IPluginFactory* factory = loader->GetFactory();
  if (!factory) return;
  PClassInfo info{};
  void* object = nullptr;
  if (factory->getClassInfo(0, &info) == kResultOk) {
    factory->createInstance(info.cid, IComponent::iid.bytes, &object);
  }
  // The factory is released whether or not creation worked. Only the created object is used after
  // this.
  factory->release();
  component = static_cast<IComponent*>(object);
  if (!component) return;
  processor = host::Query<IAudioProcessor>(component);
  controller = host::Query<IEditController>(component);
  if (!Ok()) return;
  // No host context is passed, so the effect gets no host callbacks.
  component->initialize(nullptr);
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  processor->setBusArrangements(&stereo, 1, &stereo, 1);
  Setup(kSample32, 512, 48000.0);
  component->activateBus(kAudio, kInput, 0, 1);
  component->activateBus(kAudio, kOutput, 0, 1);
  component->setActive(1);
}

Vst3Instance::~Vst3Instance() {
  if (component) {
    component->setActive(0);
    component->terminate();
  }
  if (controller) controller->release();
  if (processor) processor->release();
  if (component) component->release();
}

tresult Vst3Instance::Setup(int32 sampleSize, int32 maxBlock, double rate) {
  ProcessSetup setup{kRealtime, sampleSize, maxBlock, rate};
  const tresult result = processor->setupProcessing(setup);
  // A refused set-up keeps the previous size. After a rejected kSample64 request, blocks still run
  // in 32 bits.
  if (result == kResultOk) sampleSize_ = sampleSize;
  return result;
}

bool Vst3Instance::ParametersInRange() const {
  for (ParamID id :
       {ParamID{0}, ParamID{1}, ParamID{2}, ParamID{3}, ParamID{4}, kHostBypassParamId}) {
    const double v = controller->getParamNormalized(id);
    if (!(v >= 0.0 && v <= 1.0)) return false;
  }
  return true;
}

bool Vst3Instance::ProcessIsFinite(int frames, IParameterChanges* changes) {
  // The size is read once so that the buffer choice and symbolicSampleSize below agree, even if
  // Setup runs on another thread meanwhile.
  const int32 size = sampleSize_;
  AudioBusBuffers inBus{}, outBus{};
  // Both buses are stereo, matching the arrangement set in the constructor.
  inBus.numChannels = outBus.numChannels = 2;
  if (size == kSample32) {
    buffers32_.Prepare(frames);
    inBus.channelBuffers32 = buffers32_.inputs;
    outBus.channelBuffers32 = buffers32_.outputs;
  } else {
    buffers64_.Prepare(frames);
    inBus.channelBuffers64 = buffers64_.inputs;
    outBus.channelBuffers64 = buffers64_.outputs;
  }
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = size;
  data.numSamples = frames;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  data.inputParameterChanges = changes;
  // A refused block says its outputs hold nothing.
  if (processor->process(data) != kResultOk) return true;
  return size == kSample32 ? buffers32_.OutputsFinite() : buffers64_.OutputsFinite();
}
