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

enum class Vst2Way { SetParameter, StringToParameter };

class Vst2Instance : public EntryInstance {
 public:
  explicit Vst2Instance(Vst2Way way) : way_(way) {
    AEffect* e = fx_.Effect();
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    fx_.changes = {};
  }
  ~Vst2Instance() override {
    AEffect* e = fx_.Effect();
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  }
  IFxBase& Core() override { return fx_; }
  int Changes(int index) const override { return fx_.changes[index]; }
  bool Send(int index, double value) override {
    AEffect* e = fx_.Effect();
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
    return e->dispatcher(e, effString2Parameter, index, 0, text, 0.0f) == 1;
  }

 private:
  // effClose deletes the instance.
  CountingEffect<IFxVST>& fx_ = *new CountingEffect<IFxVST>(&SilentHost);
  Vst2Way way_;
};

// effGetChunk and effSetChunk, for a program (index 1) or the bank (0).
class Vst2StateInstance : public StateInstance {
 public:
  explicit Vst2StateInstance(VstInt32 chunkIndex) : chunkIndex_(chunkIndex) {
    AEffect* e = fx_.Effect();
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  }
  ~Vst2StateInstance() override {
    AEffect* e = fx_.Effect();
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  }
  IFxBase& Core() override { return fx_; }
  int Changes(int index) const override { return fx_.changes[index]; }
  void ClearChanges() override { fx_.changes = {}; }
  std::vector<uint8_t> Save() override {
    AEffect* e = fx_.Effect();
    void* data = nullptr;
    const VstIntPtr size = e->dispatcher(e, effGetChunk, chunkIndex_, 0, &data, 0.0f);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
  }
  bool Load(const std::vector<uint8_t>& bytes) override {
    AEffect* e = fx_.Effect();
    std::vector<uint8_t> copy = bytes;  // a host's own buffer
    return e->dispatcher(e, effSetChunk, chunkIndex_, static_cast<VstIntPtr>(copy.size()),
                         copy.empty() ? nullptr : copy.data(), 0.0f) == 1;
  }
  bool HostBypass() override { return false; }

 private:
  CountingEffect<IFxVST>& fx_ = *new CountingEffect<IFxVST>(&SilentHost);
  VstInt32 chunkIndex_;
};

// effMainsChanged: resume and suspend, which have no failure answer.
class Vst2LifeInstance : public LifeInstance {
 public:
  // effOpen brings the effect's cache up to date too, for hosts that process
  // without a resume; the count starts after it.
  Vst2LifeInstance() {
    Dispatch(effOpen, 0);
    fx_.changes = {};
  }
  ~Vst2LifeInstance() override { Dispatch(effClose, 0); }
  IFxBase& Core() override { return fx_; }
  int Changes(int index) const override { return fx_.changes[index]; }
  double Cached(int index) const override { return fx_.cached[index]; }
  bool Start() override { return Dispatch(effMainsChanged, 1), true; }
  bool Stop() override { return Dispatch(effMainsChanged, 0), true; }

 private:
  void Dispatch(VstInt32 opcode, VstIntPtr value) {
    AEffect* e = fx_.Effect();
    e->dispatcher(e, opcode, 0, value, nullptr, 0.0f);
  }
  CountingEffect<IFxVST>& fx_ = *new CountingEffect<IFxVST>(&SilentHost);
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
