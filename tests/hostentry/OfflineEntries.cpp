// The host-less binding's ways in, as the tools and tests play the host.
#include "framework/offline/IFxOffline.h"
#include "tests/hostentry/HostEntry.h"

namespace hostentry {
namespace {

class OfflineInstance : public EntryInstance {
 public:
  explicit OfflineInstance(ParamValueForm form) : form_(form) {}
  IFxBase& Core() override { return fx_; }
  int Changes(int index) const override { return fx_.changes[index]; }
  bool Send(int index, double value) override {
    return form_ == ParamValueForm::Plain ? fx_.SetPlainValue(index, value)
                                          : fx_.SetNormalizedValue(index, value);
  }

 private:
  CountingEffect<IFxOffline> fx_{nullptr};
  ParamValueForm form_;
};

// Prepare and Finish. A second Prepare starts anew, as a host that changes
// its set-up does, so only Finish can be out of order.
class OfflineLifeInstance : public LifeInstance {
 public:
  IFxBase& Core() override { return fx_; }
  int Changes(int index) const override { return fx_.changes[index]; }
  double Cached(int index) const override { return fx_.cached[index]; }
  bool Start() override { return fx_.Prepare(48000.0, 256, 2); }
  bool Stop() override { return fx_.Finish(); }

 private:
  CountingEffect<IFxOffline> fx_{nullptr};
};

}  // namespace

BindingRows OfflineRows() {
  BindingRows rows;
  rows.entries = {
      {"offline SetPlainValue", ParamValueForm::Plain, true, true,
       Create<OfflineInstance>(ParamValueForm::Plain)},
      {"offline SetNormalizedValue", ParamValueForm::Normalized, true, true,
       Create<OfflineInstance>(ParamValueForm::Normalized)},
  };
  rows.lifeCycles = {
      {"offline Prepare", true, SecondStart::Restarts, Create<OfflineLifeInstance>()}};
  return rows;
}

}  // namespace hostentry
