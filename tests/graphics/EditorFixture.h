#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsOffscreen.h"
#include "pix/PIX_IBitmap.h"
#include "framework/offline/IFxOffline.h"
#include "tests/common/ProbeIdentity.h"

// A plug-in that writes every call the editor makes into it to one log:
// "B<i>" begin edit, "S<i>=<v>" value from the editor, "E<i>" end edit,
// "M<i>@x,y" host context menu. Three parameters 0..10.
class EditPlugin : public IFxOffline {
 public:
  explicit EditPlugin(std::string* log, PluginFormat format = PluginFormat::VST2)
      : IFxOffline(nullptr, kProbeIdentity, ProbeShape("2-2", 3, 1)), log_(log), format_(format) {
    for (int i = 0; i < NumParams(); ++i) {
      GetParam(i)->SetUpNumeric("P", 5.0, 0.0, 10.0, 0.1, "", "", 1.0);
    }
  }
  void BeginParameterEdit(int i) override { *log_ += " B" + std::to_string(i); }
  void EndParameterEdit(int i) override { *log_ += " E" + std::to_string(i); }
  void SetParameterFromEditor(int i, double v) override {
    IFxOffline::SetParameterFromEditor(i, v);
    char t[48];
    std::snprintf(t, sizeof t, " S%d=%.4g", i, v);
    *log_ += t;
  }
  void ShowHostContextMenu(int i, int x, int y) override {
    *log_ += " M" + std::to_string(i) + "@" + std::to_string(x) + "," + std::to_string(y);
  }
  PluginFormat GetPluginFormat() override { return format_; }

 private:
  std::string* log_;
  PluginFormat format_;
};

// A control that logs what reaches it: "press<n>", "release<n>",
// "drag<n>(dx,dy)", "dbl<n>", "wheel<n>(k)", "key<n>", "hover<n>", "left<n>"
// with n its name.
class ProbeControl : public IControl {
 public:
  ProbeControl(IFxBase* plugin, std::string* log, int name, const IRect& r, int param,
               bool takesKeys = false)
      : IControl(plugin, r, param, IBlendSpec{}), log_(log), name_(name), takesKeys_(takesKeys) {}
  void MousePressed(int, int, const MouseModifiers&) override { Log("press"); }
  void MouseReleased(int, int, const MouseModifiers&) override { Log("release"); }
  void MouseDragged(int, int, double dx, double dy, const MouseModifiers&) override {
    Log("drag",
        "(" + std::to_string(std::lround(dx)) + "," + std::to_string(std::lround(dy)) + ")");
  }
  void MouseDoubleClicked(int, int, const MouseModifiers&) override { Log("dbl"); }
  void MouseWheeled(int, int, const MouseModifiers&, int n) override {
    Log("wheel", "(" + std::to_string(n) + ")");
  }
  bool KeyPressed(int, int, int) override {
    Log("key");
    return takesKeys_;
  }
  void MouseHovered(int, int, const MouseModifiers&) override { Log("hover"); }
  void MouseLeft() override { Log("left"); }
  bool Paint(IGraphics&) override { return true; }

 private:
  void Log(const char* what, const std::string& tail = "") {
    *log_ += std::string(" ") + what + std::to_string(name_) + tail;
  }
  std::string* log_;
  int name_;
  bool takesKeys_;
};

// An editor of probe controls on an EditPlugin; the plug-in owns nothing
// here, the fixture owns both.
struct ProbeEditor {
  explicit ProbeEditor(PluginFormat format = PluginFormat::VST2)
      : plugin(&log, format), graphics(&plugin, 200, 100, 25) {}
  ProbeControl* Add(const IRect& r, int param, bool takesKeys = false) {
    auto* c = new ProbeControl(&plugin, &log, graphics.NumControls(), r, param, takesKeys);
    graphics.AddControl(c);
    return c;
  }
  std::string log;
  EditPlugin plugin;
  IGraphicsOffscreen graphics;
};

// A press of the left button alone.
inline MouseModifiers Left() {
  MouseModifiers m;
  m.left = true;
  return m;
}

// The 32-bit pixel at (x, y), as the bitmap stores it.
inline uint32_t PixelAt(const PIX_IBitmap& b, int x, int y) {
  uint32_t v;
  std::memcpy(&v,
              reinterpret_cast<const unsigned char*>(b.PixelData()) +
                  (static_cast<size_t>(y) * b.RowSpan() + x) * 4,
              4);
  return v;
}
