/*
 * Loads a VST3 module once per path, makes the factory's first class as an IComponent, and takes
 * the processor and controller interfaces from that same object. The constructor initializes it,
 * sets stereo in and out, applies a 32-bit, 512-frame, 48000 Hz setup, then activates the buses
 * and the component. Setup stores the sample size only when the processor accepts it, and
 * ProcessIsFinite uses that stored size to choose float or double buffers. The destructor
 * deactivates and terminates the component, then releases all three references.
 */
#include "tests/misuse/Vst3Instance.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "tests/vst3/ModuleLoader.h"

using namespace vst3;

namespace {

ModuleLoader* LoaderOf(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<ModuleLoader>> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  auto& loader = loaded[path];
  if (!loader) {
    loader = std::make_unique<ModuleLoader>();
    // A failed load stays cached, so a later call for the same path returns nullptr without
    // loading again.
    loader->Load(path);
  }
  return loader->Loaded() ? loader.get() : nullptr;
}

template <class I>
I* Query(FUnknown* object) {
  void* p = nullptr;
  // Under COM rules a successful queryInterface adds a reference, which the destructor releases.
  if (!object || object->queryInterface(I::iid.bytes, &p) != kResultOk) return nullptr;
  return static_cast<I*>(p);
}

double Signal(int channel, int frame) {
  return 0.5 * std::sin(0.017 * (frame + 1) * (channel + 1));
}

}  // namespace

Vst3Instance::Vst3Instance(const std::string& path) {
  ModuleLoader* loader = LoaderOf(path);
  if (!loader) return;
  IPluginFactory* factory = loader->GetFactory();
  if (!factory) return;
  PClassInfo info{};
  void* object = nullptr;
  // Only class index 0 is tried. If its info cannot be read, object stays null and the constructor
  // stops.
  if (factory->getClassInfo(0, &info) == kResultOk) {
    factory->createInstance(info.cid, IComponent::iid.bytes, &object);
  }
  // The component holds its own reference, so the factory can be released right away.
  factory->release();
  component = static_cast<IComponent*>(object);
  if (!component) return;
  processor = Query<IAudioProcessor>(component);
  // Taken from the component itself, so a controller that is a separate class is not reached.
  controller = Query<IEditController>(component);
  if (!Ok()) return;
  component->initialize(nullptr);
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  processor->setBusArrangements(&stereo, 1, &stereo, 1);
  // Runs before setActive, because VST3 sets up processing before activation.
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
  // On failure the previous sample size stays, so the buffers still match the last setup that was
  // accepted.
  if (result == kResultOk) sampleSize_ = sampleSize;
  return result;
}

bool Vst3Instance::ParametersInRange() const {
  // A fixed set of ids, 0 to 4 plus the host bypass id, whatever number of parameters the
  // controller reports.
  for (ParamID id : {ParamID{0}, ParamID{1}, ParamID{2}, ParamID{3}, ParamID{4},
                     kHostBypassParamId}) {
    const double v = controller->getParamNormalized(id);
    // Written as a negation so that NaN also fails.
    if (!(v >= 0.0 && v <= 1.0)) return false;
  }
  return true;
}

bool Vst3Instance::ProcessIsFinite(int frames, IParameterChanges* changes) {
  const size_t n = static_cast<size_t>(frames > 0 ? frames : 0);
  const int32 size = sampleSize_;
  AudioBusBuffers inBus{}, outBus{};
  inBus.numChannels = outBus.numChannels = 2;
  // Declared outside the branches so the pointer arrays stay valid until process runs.
  float* in32[2];
  float* out32[2];
  double* in64[2];
  double* out64[2];
  if (size == kSample32) {
    in32_.resize(2 * n);
    out32_.assign(2 * n, 0.0f);
    for (size_t f = 0; f < n; ++f) {
      in32_[f] = static_cast<float>(Signal(0, int(f)));
      in32_[n + f] = static_cast<float>(Signal(1, int(f)));
    }
    in32[0] = in32_.data();
    in32[1] = in32_.data() + n;
    out32[0] = out32_.data();
    out32[1] = out32_.data() + n;
    inBus.channelBuffers32 = in32;
    outBus.channelBuffers32 = out32;
  } else {
    in64_.resize(2 * n);
    out64_.assign(2 * n, 0.0);
    for (size_t f = 0; f < n; ++f) {
      in64_[f] = Signal(0, int(f));
      in64_[n + f] = Signal(1, int(f));
    }
    in64[0] = in64_.data();
    in64[1] = in64_.data() + n;
    out64[0] = out64_.data();
    out64[1] = out64_.data() + n;
    inBus.channelBuffers64 = in64;
    outBus.channelBuffers64 = out64;
  }
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = size;
  data.numSamples = frames;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  data.inputParameterChanges = changes;
  // A block the processor refuses counts as passing; only output from an accepted block is
  // checked.
  if (processor->process(data) != kResultOk) return true;
  bool finite = true;
  if (size == kSample32) {
    for (float v : out32_) finite = finite && std::isfinite(v);
  } else {
    for (double v : out64_) finite = finite && std::isfinite(v);
  }
  return finite;
}
