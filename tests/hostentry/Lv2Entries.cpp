// The LV2 binding's way in (a control port read at the next run) and its
// activate and deactivate. Linux only, like the binding.
#include <array>

#include "framework/lv2/IFxLV2.h"
#include "tests/hostentry/HostEntry.h"

namespace hostentry {
namespace {

// A stereo instance with its control ports connected to floats of ours.
class Lv2Holder {
 public:
  Lv2Holder() {
    fx_.SetUp(Lv2ChannelLayout::Stereo, 48000.0);
    for (int i = 0; i < kNumParams; ++i) {
      ports_[i] = static_cast<float>(fx_.GetParam(i)->value);
      fx_.ConnectPort(static_cast<uint32_t>(4 + i), &ports_[i]);
    }
    fx_.changes = {};
  }
  CountingEffect<IFxLV2>& Fx() { return fx_; }
  std::array<float, kNumParams>& Ports() { return ports_; }

 private:
  CountingEffect<IFxLV2> fx_{nullptr};
  std::array<float, kNumParams> ports_{};
};

class Lv2Instance : public EntryInstance {
 public:
  Lv2Instance() {
    holder_.Fx().Activate();
    holder_.Fx().Run(0);  // takes the ports' first values
    holder_.Fx().changes = {};
  }
  IFxBase& Core() override { return holder_.Fx(); }
  int Changes(int index) const override { return holder_.Fx().changes[index]; }
  bool Send(int index, double value) override {
    if (index >= 0 && index < kNumParams) holder_.Ports()[index] = static_cast<float>(value);
    holder_.Fx().Run(0);
    return true;
  }

 private:
  mutable Lv2Holder holder_;
};

class Lv2LifeInstance : public LifeInstance {
 public:
  IFxBase& Core() override { return holder_.Fx(); }
  int Changes(int index) const override { return holder_.Fx().changes[index]; }
  double Cached(int index) const override { return holder_.Fx().cached[index]; }
  // activate and deactivate have no answer.
  bool Start() override { return holder_.Fx().Activate(), true; }
  bool Stop() override { return holder_.Fx().Deactivate(), true; }

 private:
  mutable Lv2Holder holder_;
};

}  // namespace

BindingRows Lv2Rows() {
  BindingRows rows;
  rows.entries = {{"LV2 control port", ParamValueForm::Plain, false, true, Create<Lv2Instance>(),
                   PlainSteps::Snapped}};
  rows.lifeCycles = {{"LV2 activate", false, SecondStart::Refused, Create<Lv2LifeInstance>()}};
  return rows;
}

}  // namespace hostentry
