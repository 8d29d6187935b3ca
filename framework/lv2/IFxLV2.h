#pragma once
// The LV2 binding. One class serves both sides of the bundle:
//  - in the plug-in binary an instance is the effect the host runs: ports
//    are connected to host memory, and each run applies the control ports
//    that changed, then processes the audio ports;
//  - in the UI binary an instance is the editor's parameter mirror: the host
//    reports port values into it (port_event) and the editor's edits leave
//    it as port writes through the UI host link. The UI never reaches the
//    plug-in instance, so it works in hosts that run it in another process.
//
// Threads: the plug-in side follows LV2's classes (instantiate, activate,
// deactivate and cleanup never at the same time as run), but a host that
// breaks them breaks nothing: connect_port, activate and run all take the
// processing lock. Cleanup must come last. The UI side runs on the host's
// user-interface thread only.
#include <vector>

#include "framework/lv2/Lv2EffectInfo.h"
#include "framework/plugbase/IFxBase.h"

// What the UI side tells its host, implemented by the UI entry code.
class Lv2UiHostLink {
 public:
  virtual ~Lv2UiHostLink() = default;
  // A parameter's new plain value, for its control port.
  virtual void WriteParameter(int index, float plain) = 0;
  // The editor grabbed (true) or let go of a parameter.
  virtual void TouchParameter(int index, bool grabbed) = 0;
  // The editor wants its window width x height pixels (ui:resize); true
  // when the host agreed.
  virtual bool ResizeEditor(int width, int height) = 0;
};

class IFxLV2 : public IFxBase {
 public:
  // The plug-in side passes null; the UI side its host link, which must
  // outlive the instance.
  using HostArgument = Lv2UiHostLink*;

  // Constructor thread, under the module's creation lock.
  IFxLV2(HostArgument host, const PluginIdentity& identity, const PluginShape& shape);

  // ---- Plug-in side ----
  // Instantiation thread, right after construction: the layout's channels
  // are connected, the rate set. False when the effect has no such channel
  // configuration or the rate is outside the usable range.
  bool SetUp(Lv2ChannelLayout layout, double sampleRate);
  // Any thread outside run. Ports outside the layout are ignored; a null
  // pointer disconnects (audio reads and writes scratch memory, a control
  // keeps its last value).
  void ConnectPort(uint32_t port, void* data);
  // Instantiation class: every control port is applied at the next run.
  void Activate();
  void Deactivate();
  // Audio thread. Applies the control ports whose value changed since the
  // last run through the one way in, then processes `frames` frames.
  void Run(uint32_t frames);

  // ---- Both sides ----
  // A control port value as the format defines it, applied to parameter
  // `index`: toggles are on above zero, integers round to the nearest whole
  // value, anything else is clamped by the core; non-finite values are
  // refused there. False when nothing was applied.
  bool ApplyPortValue(int index, float value);
  Lv2ChannelLayout Layout() const { return layout_; }

  // ---- Hooks of the core (UI side; nothing on the plug-in side) ----
  void BeginParameterEdit(int index) override;
  void InformHostOfParameterChange(int index, double normalized) override;
  void EndParameterEdit(int index) override;
  void UpdateEditorSize(int width, int height) override;

 private:
  bool IsToggle(const IParamRecord& param) const;

  Lv2UiHostLink* link_;
  Lv2ChannelLayout layout_ = Lv2ChannelLayout::Stereo;
  int channels_ = 2;
  // Host memory, per port kind; null while disconnected.
  std::vector<float*> audioIn_, audioOut_;
  std::vector<const float*> controls_;
  // The control values last applied; NaN forces the next run to apply.
  std::vector<float> applied_;
};

// Defined by the effect: creates the one plug-in class of this module.
IFxLV2* CreatePluginInstance(IFxLV2::HostArgument host);
