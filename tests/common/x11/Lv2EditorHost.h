#pragma once
// The LV2 UI hosted the way an LV2 host does it: TORVA_ui.so loaded from the
// bundle, lv2ui_descriptor's UI instantiated for the stereo plug-in with the
// host's window as ui:parent and ui:resize and ui:touch offered, driven
// through its idle interface, told the host's port values through
// port_event, and every write_function call recorded. The host keeps the
// control ports' values (plain, as LV2 carries them).
#include <memory>
#include <string>
#include <vector>

#include "tests/common/ModuleLibrary.h"
#include "tests/common/x11/X11TestHost.h"

#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

class IFxOffline;

class Lv2EditorHost : public EditorHost {
 public:
  struct PortWrite {
    uint32_t port, size, format;
    float value;
  };
  struct Touch {
    uint32_t port;
    bool grabbed;
  };
  // Ports 0 to 3 are the stereo plug-in's audio ports.
  static constexpr uint32_t kFirstControlPort = 4;

  Lv2EditorHost();
  ~Lv2EditorHost() override;
  const char* Name() const override { return "LV2"; }
  // The UI descriptor is there, for the UI URI, with the idle interface.
  bool AnnouncesEditor() override;
  // Instantiates the UI into `parent`, then reports every control port.
  bool Open(XWindow parent) override;
  void Close() override;
  // One idle call while a UI is open.
  void Pump() override;
  bool ReportedSize(int* width, int* height) override;
  void HostResized(int width, int height) override;
  double Param(int index) override;
  // Sets the host's port and reports it to an open UI.
  void SetParam(int index, double normalized) override;
  // The host's ports set and reported, as a host restoring a session does.
  void RestoreState(const std::array<double, kNumEffectParams>& normalized) override;
  // Port writes and touches since the last TakeWrites / TakeTouches.
  int Notices() override { return static_cast<int>(writes_.size() + touches_.size()); }
  // Instantiates a UI for `pluginUri` with parts of what a host offers
  // missing, closes it at once; true when the UI came up.
  enum class Offer { Everything, NoParent, NoWriteFunction };
  bool TryInstantiate(XWindow parent, const char* pluginUri, Offer offer);
  // Sets a port value (plain, anything a host might send) and reports it.
  void SendPortValue(uint32_t port, float value);

  std::vector<PortWrite> TakeWrites();
  std::vector<Touch> TakeTouches();
  // The interface scale offered as ui:scaleFactor at the next Open; 0 offers
  // no options at all.
  float hostScale = 0.0f;
  // The last size the UI asked for through ui:resize (0 x 0: none).
  int ResizedWidth() const { return resizedWidth_; }
  int ResizedHeight() const { return resizedHeight_; }
  // What the last idle call answered.
  int LastIdleAnswer() const { return lastIdle_; }
  // The widget instantiate returned.
  void* Widget() const { return widget_; }

 private:
  static void Write(void* controller, uint32_t port, uint32_t size, uint32_t format,
                    const void* buffer);
  static int Resize(void* handle, int width, int height);
  static void TouchPort(void* handle, uint32_t port, bool grabbed);
  static uint32_t MapUri(void* handle, const char* uri);

  ModuleLibrary library_;
  LV2UI_Resize resize_;
  LV2UI_Touch touch_;
  LV2_URID_Map map_;
  std::vector<std::string> uris_;  // URID n is uris_[n - 1]
  const LV2UI_Descriptor* descriptor_ = nullptr;
  void* ui_ = nullptr;
  void* widget_ = nullptr;
  std::unique_ptr<IFxOffline> ranges_;  // the parameters' ranges
  std::vector<float> ports_;            // the control ports, plain
  std::vector<PortWrite> writes_;
  std::vector<Touch> touches_;
  int resizedWidth_ = 0, resizedHeight_ = 0;
  int lastIdle_ = -1;
};
