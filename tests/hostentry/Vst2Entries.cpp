// The VST2 binding's ways in: the record's setParameter callback and the
// dispatcher's effString2Parameter.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/vst2/IFxVST.h"
#include "tests/hostentry/HostEntry.h"

namespace hostentry {
namespace {

VstIntPtr SilentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

// An instance after effOpen (which brings the effect's cache up to date,
// for hosts that process without a resume), closed, and so deleted, through
// effClose.
class Vst2Holder {
 public:
  Vst2Holder() { Dispatch(effOpen); }
  ~Vst2Holder() { Dispatch(effClose); }
  CountingEffect<IFxVST>& Fx() const { return fx_; }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                     void* ptr = nullptr) const {
    AEffect* e = fx_.Effect();
    return e->dispatcher(e, opcode, index, value, ptr, 0.0f);
  }

 private:
  CountingEffect<IFxVST>& fx_ = *new CountingEffect<IFxVST>(&SilentHost);
};

enum class Vst2Way { SetParameter, StringToParameter };

class Vst2Instance : public HeldInstance<EntryInstance, Vst2Holder> {
 public:
  explicit Vst2Instance(Vst2Way way) : way_(way) { holder_.Fx().changes = {}; }
  bool Send(int index, double value) override {
    AEffect* e = holder_.Fx().Effect();
    if (way_ == Vst2Way::SetParameter) {
      e->setParameter(e, index, static_cast<float>(value));
      return true;
    }
    char text[64];
    if (std::isinf(value)) {
      // Overflows to an infinity in every C library.
      std::snprintf(text, sizeof text, "%s", value > 0 ? "1e999" : "-1e999");
    } else {
      std::snprintf(text, sizeof text, "%.17g", value);
    }
    return holder_.Dispatch(effString2Parameter, index, 0, text) == 1;
  }

 private:
  Vst2Way way_;
};

// effGetChunk and effSetChunk, for a program (index 1) or the bank (0).
class Vst2StateInstance : public HeldInstance<StateInstance, Vst2Holder> {
 public:
  explicit Vst2StateInstance(VstInt32 chunkIndex) : chunkIndex_(chunkIndex) {}
  void ClearChanges() override { holder_.Fx().changes = {}; }
  std::vector<uint8_t> Save() override {
    void* data = nullptr;
    const VstIntPtr size = holder_.Dispatch(effGetChunk, chunkIndex_, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
  }
  bool Load(const std::vector<uint8_t>& bytes) override {
    std::vector<uint8_t> copy = bytes;  // a host's own buffer
    return holder_.Dispatch(effSetChunk, chunkIndex_, static_cast<VstIntPtr>(copy.size()),
                            copy.empty() ? nullptr : copy.data()) == 1;
  }
  bool HostBypass() override { return false; }

 private:
  VstInt32 chunkIndex_;
};

// effMainsChanged: resume and suspend, which have no failure answer.
class Vst2LifeInstance : public HeldInstance<LifeInstance, Vst2Holder> {
 public:
  // The count starts after effOpen.
  Vst2LifeInstance() { holder_.Fx().changes = {}; }
  double Cached(int index) const override { return holder_.Fx().cached[index]; }
  bool Start() override { return holder_.Dispatch(effMainsChanged, 0, 1), true; }
  bool Stop() override { return holder_.Dispatch(effMainsChanged, 0, 0), true; }
};

}  // namespace

BindingRows Vst2Rows() {
  BindingRows rows;
  rows.entries = {
      {"VST2 setParameter", ParamValueForm::Normalized, false, true,
       Create<Vst2Instance>(Vst2Way::SetParameter)},
      {"VST2 effString2Parameter", ParamValueForm::Plain, true, std::isnan(std::atof("nan")),
       Create<Vst2Instance>(Vst2Way::StringToParameter)},
  };
  rows.lifeCycles = {
      {"VST2 effMainsChanged", false, SecondStart::Refused, Create<Vst2LifeInstance>()}};
  // The bank holds one preset named "-": its 4-byte name length, the name
  // and the initialized flag come before the values.
  rows.stateFormats = {
      {"VST2 program chunk", 8, BypassField::Absent, Create<Vst2StateInstance>(1)},
      {"VST2 bank chunk", 8 + 4 + 1 + 1, BypassField::Absent, Create<Vst2StateInstance>(0)},
  };
  return rows;
}

}  // namespace hostentry
