// The UI binary's entry: lv2ui_descriptor hands the host one X11 UI, used by
// both plug-ins of the bundle. A UI instance owns an effect instance of its
// own as the parameter mirror that the editor is built on; ports are its
// only link to the plug-in (port_event in, write_function out).
//
// Threads: every callback runs on the host's user-interface thread.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "framework/lv2/IFxLV2.h"
#include "framework/plugbase/HostCallGuard.h"
#include "framework/plugbase/IEditorLink.h"
#include "framework/plugbase/IHostDrivenEditor.h"
#include "framework/plugbase/ModuleCreationLock.h"
#include "framework/plugbase/ModuleExport.h"
#include "framework/plugbase/PluginIdentity.h"

namespace {

const void* FindFeature(const LV2_Feature* const* features, const char* uri) {
  for (const LV2_Feature* const* f = features; f && *f; ++f) {
    if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
  }
  return nullptr;
}

// The scale the host draws its own interface at (ui:scaleFactor among the
// options, a float; Ardour passes its interface scale), 0 when it gives
// none or none that is usable.
double HostScaleFactor(const LV2_Feature* const* features) {
  const auto* map = static_cast<const LV2_URID_Map*>(FindFeature(features, LV2_URID__map));
  const auto* options =
      static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options));
  if (!map || !map->map || !options) return 0.0;
  const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
  const LV2_URID atomFloat = map->map(map->handle, LV2_ATOM__Float);
  // The list ends with an option whose key and value are zero.
  for (const LV2_Options_Option* o = options; o->key != 0 || o->value; ++o) {
    if (o->key != scaleFactor || o->type != atomFloat || o->size != sizeof(float) || !o->value) {
      continue;
    }
    float value;
    std::memcpy(&value, o->value, sizeof value);
    return std::isfinite(value) && value > 0.0f ? double(value) : 0.0;
  }
  return 0.0;
}

// One open UI: the host's callbacks, the mirror and its editor window.
class Lv2UiSession : public Lv2UiHostLink {
 public:
  Lv2UiSession(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Resize* resize,
               const LV2UI_Touch* touch, Lv2ChannelLayout layout)
      : write_(write),
        controller_(controller),
        resize_(resize),
        touch_(touch),
        firstControlPort_(static_cast<uint32_t>(AudioPortCount(layout))) {}

  ~Lv2UiSession() override {
    if (mirror_) {
      if (IEditorLink* editor = mirror_->WindowEditor()) {
        mirror_->EditorClosed();
        editor->CloseEditorWindow();
      }
    }
  }

  // Makes the mirror and opens its editor in `parent`, at the host's scale
  // when it tells one (0: the screen's); the editor's window, or null.
  void* Open(void* parent, double hostScale) {
    {
      ProcessLockGuard creation(ModuleCreationLock());
      mirror_.reset(CreatePluginInstance(this));
    }
    IEditorLink* editor = mirror_->WindowEditor();
    if (!editor) return nullptr;
    if (hostScale > 0.0) editor->SetEditorScale(hostScale);
    void* window = editor->OpenEditorWindow(parent);
    if (!window) return nullptr;
    mirror_->EditorOpened();
    // The window's size in pixels, the editor's at the screen's scale and
    // the user's zoom.
    ResizeEditor(editor->WindowWidth(), editor->WindowHeight());
    return window;
  }

  void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (format != 0 || size != sizeof(float) || !buffer || port < firstControlPort_) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    mirror_->ApplyPortValue(static_cast<int>(port - firstControlPort_), value);
  }

  int Idle() {
    IHostDrivenEditor* driven = mirror_->DrivenEditor();
    if (!driven || driven->EventDescriptor() < 0) return 1;
    driven->Idle();
    return 0;
  }

  // ---- Lv2UiHostLink (from the editor, on this same thread) ----
  void WriteParameter(int index, float plain) override {
    write_(controller_, firstControlPort_ + static_cast<uint32_t>(index), sizeof plain, 0, &plain);
  }
  void TouchParameter(int index, bool grabbed) override {
    if (touch_)
      touch_->touch(touch_->handle, firstControlPort_ + static_cast<uint32_t>(index), grabbed);
  }
  // Sizes go both ways in the units the host's toolkit counts in (GTK 3
  // hosts at a window scale of 2 count in units of two pixels).
  bool ResizeEditor(int width, int height) override {
    if (!resize_ || !resize_->ui_resize) return false;
    const int unit = HostUnitPixels();
    return resize_->ui_resize(resize_->handle, (width + unit / 2) / unit,
                              (height + unit / 2) / unit) == 0;
  }

  // The host resizes the UI: the editor fits itself into the new size.
  int HostResize(int width, int height) {
    IEditorLink* editor = mirror_ ? mirror_->WindowEditor() : nullptr;
    if (!editor || width <= 0 || height <= 0) return 1;
    const int unit = HostUnitPixels();
    if (width > kMaxHostSide || height > kMaxHostSide) return 1;
    editor->SetWindowSize(width * unit, height * unit);
    return 0;
  }

 private:
  // Beyond any screen; a larger size from a host is refused before it is
  // multiplied.
  static constexpr int kMaxHostSide = 1 << 16;

  int HostUnitPixels() const {
    const IEditorLink* editor = mirror_ ? mirror_->WindowEditor() : nullptr;
    return editor ? std::max(1, editor->HostUnitPixels()) : 1;
  }

  LV2UI_Write_Function write_;
  LV2UI_Controller controller_;
  const LV2UI_Resize* resize_;
  const LV2UI_Touch* touch_;
  uint32_t firstControlPort_;
  // Declared last: the editor's last calls into the link come before the
  // link's members go.
  std::unique_ptr<IFxLV2> mirror_;
};

Lv2UiSession* Session(LV2UI_Handle handle) { return static_cast<Lv2UiSession*>(handle); }

// Without the host's window to embed in, or for a plug-in of another
// bundle, there is no UI.
LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
  return GuardHostCall(static_cast<LV2UI_Handle>(nullptr), [&]() -> LV2UI_Handle {
    Lv2ChannelLayout layout;
    void* parent = const_cast<void*>(FindFeature(features, LV2_UI__parent));
    if (!write || !widget || !parent ||
        !Lv2LayoutOfUri(ModulePluginIdentity(), pluginUri, &layout)) {
      return nullptr;
    }
    auto session = std::make_unique<Lv2UiSession>(
        write, controller, static_cast<const LV2UI_Resize*>(FindFeature(features, LV2_UI__resize)),
        static_cast<const LV2UI_Touch*>(FindFeature(features, LV2_UI__touch)), layout);
    void* window = session->Open(parent, HostScaleFactor(features));
    if (!window) return nullptr;
    *widget = window;
    return session.release();
  });
}

void Cleanup(LV2UI_Handle handle) { delete Session(handle); }

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
  if (handle) GuardHostCall([&] { Session(handle)->PortEvent(port, size, format, buffer); });
}

int Idle(LV2UI_Handle handle) {
  return handle ? GuardHostCall(1, [&] { return Session(handle)->Idle(); }) : 1;
}

const LV2UI_Idle_Interface kIdleInterface = {&Idle};

int HostResize(LV2UI_Feature_Handle handle, int width, int height) {
  return handle
             ? GuardHostCall(
                   1,
                   [&] {
                     return Session(static_cast<LV2UI_Handle>(handle))->HostResize(width, height);
                   })
             : 1;
}

// The UI's own ui:resize: the host calls it with the instance as handle.
const LV2UI_Resize kUiResize = {nullptr, &HostResize};

const void* ExtensionData(const char* uri) {
  if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdleInterface;
  if (uri && std::strcmp(uri, LV2_UI__resize) == 0) return &kUiResize;
  return nullptr;
}

struct UiDescriptor {
  std::string uri;
  LV2UI_Descriptor record;
  UiDescriptor()
      : uri(Lv2UiUri(ModulePluginIdentity())),
        record{uri.c_str(), &Instantiate, &Cleanup, &PortEvent, &ExtensionData} {}
};

}  // namespace

// Any thread: the UI at `index`, null past the only one.
TORVA_MODULE_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return GuardHostCall(static_cast<const LV2UI_Descriptor*>(nullptr),
                       [&]() -> const LV2UI_Descriptor* {
                         static const UiDescriptor descriptor;
                         return index == 0 ? &descriptor.record : nullptr;
                       });
}
