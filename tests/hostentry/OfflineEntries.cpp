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

}  // namespace

std::vector<HostEntry> OfflineEntries() {
  return {
      {"offline SetPlainValue", ParamValueForm::Plain, true, true,
       [] { return std::make_unique<OfflineInstance>(ParamValueForm::Plain); }},
      {"offline SetNormalizedValue", ParamValueForm::Normalized, true, true,
       [] { return std::make_unique<OfflineInstance>(ParamValueForm::Normalized); }},
  };
}

}  // namespace hostentry
