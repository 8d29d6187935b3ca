// The VST3 binding's ways in: a parameter queue in a processed block, and
// the controller's setParamNormalized with no audio running.
#include "framework/vst3/IFxVST3.h"
#include "tests/hostentry/HostEntry.h"
#include "tests/common/vst3/HostObjects.h"

using namespace vst3;

namespace hostentry {
namespace {

using Vst3Effect = CountingEffect<IFxVST3>;

// An instance after initialize, terminated and released as a host does.
class Vst3Holder {
 public:
  // The constructor runs initialize with no host context before any test touches the instance; the
  // destructor then calls terminate and release, in that order, and fx_ is not used after release.
  Vst3Holder() { fx_->initialize(nullptr); }
  ~Vst3Holder() {
    fx_->terminate();
    fx_->release();
  }
  // Only the pointer is const, so this const method can hand out a mutable effect; Cached, itself
  // const, relies on that.
  Vst3Effect& Fx() const { return *fx_; }

 private:
  Vst3Effect* fx_ = new Vst3Effect(nullptr);
};

enum class Vst3Way { ProcessQueue, SetParamNormalized };

class Vst3Instance : public HeldInstance<EntryInstance, Vst3Holder> {
 public:
  // Clearing the counts after initialize means a test sees only the ParamChanged calls that its
  // own Send causes.
  explicit Vst3Instance(Vst3Way way) : way_(way) { holder_.Fx().changes = {}; }
  bool Send(int index, double value) override {
    // The test index becomes the ParamID unchanged, so kNumParams and -1 reach the binding as
    // unknown ids; -1 converts to the largest unsigned id.
    const ParamID id = static_cast<ParamID>(index);
    if (way_ == Vst3Way::SetParamNormalized) {
      return holder_.Fx().setParamNormalized(id, value) == kResultOk;
    }
    // One point at sample offset 0 carries the value in a zeroed ProcessData, which has no audio,
    // so only the queue is applied. The result of process is ignored, which matches the row's
    // false answers flag.
    host::ParamChanges changes;
    changes.Add(id, {{0, value}});
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.inputParameterChanges = &changes;
    holder_.Fx().process(data);
    return true;
  }

 private:
  Vst3Way way_;
};

// The component's getState/setState or the controller's
// getEditorState/setEditorState.
enum class Vst3Side { Component, Controller };

class Vst3StateInstance : public HeldInstance<StateInstance, Vst3Holder> {
 public:
  explicit Vst3StateInstance(Vst3Side side) : side_(side) {}
  void ClearChanges() override { holder_.Fx().changes = {}; }
  std::vector<uint8_t> Save() override {
    host::MemoryStream stream;
    Vst3Effect& fx = holder_.Fx();
    const tresult r = side_ == Vst3Side::Component ? fx.getState(&stream)
                                                   : fx.getEditorState(&stream);
    // If the save fails the vector is empty, and the truncation test's size check catches that.
    return r == kResultOk ? stream.bytes_ : std::vector<uint8_t>();
  }
  bool Load(const std::vector<uint8_t>& bytes) override {
    host::MemoryStream stream(bytes);
    Vst3Effect& fx = holder_.Fx();
    const tresult r = side_ == Vst3Side::Component ? fx.setState(&stream)
                                                   : fx.setEditorState(&stream);
    return r == kResultOk;
  }
  bool HostBypass() override {
    // The bypass parameter counts as on above 0.5, so a stored flag of 1 reads as true.
    return holder_.Fx().getParamNormalized(IFxVST3::kHostBypassParamId) > 0.5;
  }

 private:
  Vst3Side side_;
};

// setupProcessing, then the component's setActive.
class Vst3LifeInstance : public HeldInstance<LifeInstance, Vst3Holder> {
 public:
  Vst3LifeInstance() {
    // setupProcessing runs before any setActive: 256-frame blocks at 48 kHz, realtime, 32-bit
    // samples.
    ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
    holder_.Fx().setupProcessing(setup);
    holder_.Fx().changes = {};  // initialize restored preset 0
  }
  double Cached(int index) const override { return holder_.Fx().cached[index]; }
  // setActive's tresult is the answer the start-order test checks, because this row's answers flag
  // is true.
  bool Start() override { return holder_.Fx().setActive(1) == kResultOk; }
  bool Stop() override { return holder_.Fx().setActive(0) == kResultOk; }
};

}  // namespace

BindingRows Vst3Rows() {
  BindingRows rows;
  rows.entries = {
      {"VST3 process queue", ParamValueForm::Normalized, false, true,
       Create<Vst3Instance>(Vst3Way::ProcessQueue)},
      {"VST3 setParamNormalized", ParamValueForm::Normalized, true, true,
       Create<Vst3Instance>(Vst3Way::SetParamNormalized)},
  };
  rows.lifeCycles = {{"VST3 setActive", true, SecondStart::Refused, Create<Vst3LifeInstance>()}};
  // Both sides store their values from offset 0, eight bytes each, followed by a 4-byte bypass
  // flag; with two parameters that is 20 bytes.
  rows.stateFormats = {
      {"VST3 component state", 0, BypassField::Int32,
       Create<Vst3StateInstance>(Vst3Side::Component)},
      {"VST3 controller state", 0, BypassField::Int32,
       Create<Vst3StateInstance>(Vst3Side::Controller)},
  };
  return rows;
}

}  // namespace hostentry

// The VST3 entry points linked into this program create and describe this
// effect.
IFxVST3* CreatePluginInstance(IFxVST3::HostArgument host) {
  // The entry points build the counting effect, so every instance a host creates has ParamChanged
  // counters.
  return new hostentry::Vst3Effect(host);
}

const PluginIdentity& ModulePluginIdentity() { return kProbeIdentity; }
