/*
 * Loads the UI module from the bundle, takes the first UI its lv2ui_descriptor lists, and
 * instantiates it into a host window with the parent, resize, touch, idle, URID-map and optional
 * options features. The host keeps ports_, one plain float per control port, seeded from the
 * plug-in's defaults. It pushes ports_ to the UI through port_event on Open and on every SetParam
 * or SendPortValue, and updates it from the UI's float writes. The static callbacks (Write,
 * Resize, TouchPort, MapUri) get `this` back as their handle and record into writes_, touches_,
 * the resize size and uris_. Pump drives the UI's idle interface, and Close cleans the instance
 * up.
 */
#include "tests/common/x11/Lv2EditorHost.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <string>

#include "effect/TORVA.h"
#include "effect/TorvaIdentity.h"
#include "tests/common/DeliverableDir.h"

namespace {
// Ends in a slash, so the UI module's file name can be appended directly and the same string
// passed as the bundle path.
const std::string kBundle = DeliverableDir() + "/TORVA.lv2/";
const std::string kPrefix = std::string(kTorvaIdentity.makerUrl) + "/lv2/torva/";
}  // namespace

// Each feature struct pairs `this` with a static callback, so the callback can recover this host.
// ranges_ is a separate offline plug-in instance, used only for parameter ranges and defaults.
Lv2EditorHost::Lv2EditorHost()
    : library_(kBundle + "TORVA_ui.so"),
      resize_{this, &Resize},
      touch_{this, &TouchPort},
      map_{this, &MapUri},
      ranges_(CreatePluginInstance(nullptr)) {
  using Entry = const LV2UI_Descriptor* (*)(uint32_t);
  // When the symbol isn't found, descriptor_ stays null, and Open, TryInstantiate and
  // AnnouncesEditor all answer false.
  if (auto entry = reinterpret_cast<Entry>(library_.Symbol("lv2ui_descriptor"))) {
    descriptor_ = entry(0);
  }
  // Seeds the host's ports with the defaults, so Param reads sensible values before any UI writes
  // and Open reports them.
  for (int i = 0; i < ranges_->NumParams(); ++i)
    ports_.push_back(static_cast<float>(ranges_->GetParam(i)->defaultValue));
}

Lv2EditorHost::~Lv2EditorHost() { Close(); }

bool Lv2EditorHost::AnnouncesEditor() {
  // URI comparison is by content through std::string. extension_data is an optional member, so it
  // is checked before it is called.
  return descriptor_ && descriptor_->URI == kPrefix + "ui" && descriptor_->extension_data &&
         descriptor_->extension_data(LV2_UI__idleInterface) != nullptr;
}

bool Lv2EditorHost::Open(XWindow parent) {
  if (!descriptor_) return false;
  // Cleans up a UI still open from an earlier Open, so reopening replaces it rather than keeping
  // two.
  Close();
  // The feature records themselves may go after instantiate; the resize and
  // touch data they point to live as long as the UI.
  const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
  const LV2_Feature resizeFeature{LV2_UI__resize, &resize_};
  const LV2_Feature touchFeature{LV2_UI__touch, &touch_};
  const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
  const LV2_Feature mapFeature{LV2_URID__map, &map_};
  // Options as Ardour gives them: the interface scale among others.
  const float sampleRate = 48000.0f;
  // Keys and types are URIDs from MapUri, so they match the numbers the UI gets through the map
  // feature. The all-zero entry ends the list.
  const LV2_Options_Option options[] = {
      {LV2_OPTIONS_INSTANCE, 0, MapUri(this, "http://lv2plug.in/ns/ext/parameters#sampleRate"),
       sizeof(float), MapUri(this, LV2_ATOM__Float), &sampleRate},
      {LV2_OPTIONS_INSTANCE, 0, MapUri(this, LV2_UI__scaleFactor), sizeof(float),
       MapUri(this, LV2_ATOM__Float), &hostScale},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
  // With hostScale at 0 or below the options slot is null, which ends the list there. The UI then
  // sees every other feature but no options.
  const LV2_Feature* features[] = {&parentFeature, &resizeFeature,
                                   &touchFeature,  &idleFeature,
                                   &mapFeature,    hostScale > 0.0f ? &optionsFeature : nullptr,
                                   nullptr};
  // Reset so a failed instantiate leaves no stale widget from a previous Open.
  widget_ = nullptr;
  ui_ = descriptor_->instantiate(descriptor_, (kPrefix + "stereo").c_str(), kBundle.c_str(), &Write,
                                 this, &widget_, features);
  if (!ui_) return false;
  // Parameter i lives at port kFirstControlPort + i, e.g. parameter 2 at port 6. Format 0 means a
  // plain float value.
  for (size_t i = 0; i < ports_.size(); ++i) {
    descriptor_->port_event(ui_, kFirstControlPort + static_cast<uint32_t>(i), sizeof(float), 0,
                            &ports_[i]);
  }
  return true;
}

// Linear search; URIDs start at 1 because 0 means no URID. The first URI mapped gets 1, the next
// new one gets 2, and mapping the first again returns 1.
uint32_t Lv2EditorHost::MapUri(void* handle, const char* uri) {
  auto* self = static_cast<Lv2EditorHost*>(handle);
  for (size_t i = 0; i < self->uris_.size(); ++i) {
    if (self->uris_[i] == uri) return static_cast<uint32_t>(i + 1);
  }
  self->uris_.push_back(uri);
  return static_cast<uint32_t>(self->uris_.size());
}

// Offers only parent and idle, never resize, touch, map or options. It doesn't touch ui_ or
// widget_, and true needs both an instance and a widget.
bool Lv2EditorHost::TryInstantiate(XWindow parent, const char* pluginUri, Offer offer) {
  if (!descriptor_) return false;
  const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
  const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
  const LV2_Feature* withParent[] = {&parentFeature, &idleFeature, nullptr};
  const LV2_Feature* withoutParent[] = {&idleFeature, nullptr};
  void* widget = nullptr;
  void* ui = descriptor_->instantiate(
      descriptor_, pluginUri, kBundle.c_str(), offer == Offer::NoWriteFunction ? nullptr : &Write,
      this, &widget, offer == Offer::NoParent ? withoutParent : withParent);
  if (!ui) return false;
  descriptor_->cleanup(ui);
  return widget != nullptr;
}

// Repeated calls are harmless because ui_ is cleared.
void Lv2EditorHost::Close() {
  if (ui_) descriptor_->cleanup(ui_);
  ui_ = nullptr;
}

void Lv2EditorHost::Pump() {
  if (!ui_) return;
  const auto* idle =
      static_cast<const LV2UI_Idle_Interface*>(descriptor_->extension_data(LV2_UI__idleInterface));
  // The answer is kept for LastIdleAnswer; a nonzero idle answer is how an LV2 UI reports that it
  // has been closed.
  lastIdle_ = idle->idle(ui_);
}

double Lv2EditorHost::Param(int index) {
  // Reads back whatever was set last, by the host or by a UI write.
  return ranges_->GetParam(index)->NormalizedFromPlain(ports_[static_cast<size_t>(index)]);
}

void Lv2EditorHost::SetParam(int index, double normalized) {
  SendPortValue(kFirstControlPort + static_cast<uint32_t>(index),
                static_cast<float>(ranges_->GetParam(index)->PlainFromNormalized(normalized)));
}

void Lv2EditorHost::RestoreState(const std::array<double, kNumEffectParams>& normalized) {
  for (int i = 0; i < kNumEffectParams; ++i) SetParam(i, normalized[i]);
}

// Only ports inside the control range update ports_. Any port, audio or beyond the last parameter,
// still reaches an open UI, e.g. port 2 is reported but not stored.
void Lv2EditorHost::SendPortValue(uint32_t port, float value) {
  if (port >= kFirstControlPort && port - kFirstControlPort < ports_.size()) {
    ports_[port - kFirstControlPort] = value;
  }
  if (ui_) descriptor_->port_event(ui_, port, sizeof value, 0, &value);
}

std::vector<Lv2EditorHost::PortWrite> Lv2EditorHost::TakeWrites() {
  // Swapping empties the member, so Notices counts only what came after the last take.
  std::vector<PortWrite> out;
  out.swap(writes_);
  return out;
}

std::vector<Lv2EditorHost::Touch> Lv2EditorHost::TakeTouches() {
  std::vector<Touch> out;
  out.swap(touches_);
  return out;
}

void Lv2EditorHost::Write(void* controller, uint32_t port, uint32_t size, uint32_t format,
                          const void* buffer) {
  auto* self = static_cast<Lv2EditorHost*>(controller);
  // Every call is recorded. For a size other than a float, value stays 0.
  PortWrite w{port, size, format, 0.0f};
  if (size == sizeof(float)) std::memcpy(&w.value, buffer, sizeof w.value);
  self->writes_.push_back(w);
  // Only plain float writes (format 0) to a control port change the host's values; atom-format
  // writes are just recorded.
  if (format == 0 && size == sizeof(float) && port >= kFirstControlPort &&
      port - kFirstControlPort < self->ports_.size()) {
    self->ports_[port - kFirstControlPort] = w.value;
  }
}

int Lv2EditorHost::Resize(void* handle, int width, int height) {
  auto* self = static_cast<Lv2EditorHost*>(handle);
  // The requested size is noted even when the request is refused.
  self->resizedWidth_ = width;
  self->resizedHeight_ = height;
  // Without a window of its own to resize the host just takes note.
  if (!self->resizeRequest) return 0;
  // ui:resize callbacks return 0 for success, so a refusal from resizeRequest becomes 1.
  return self->resizeRequest(width, height) ? 0 : 1;
}

bool Lv2EditorHost::ReportedSize(int* width, int* height) {
  // False until the UI has asked for a size through ui:resize.
  if (resizedWidth_ <= 0) return false;
  *width = resizedWidth_;
  *height = resizedHeight_;
  return true;
}

// The host resizing the UI through the UI's own ui:resize.
void Lv2EditorHost::HostResized(int width, int height) {
  // Does nothing without an open UI, or when the UI doesn't offer ui:resize as extension data.
  if (!ui_ || !descriptor_->extension_data) return;
  const auto* resize =
      static_cast<const LV2UI_Resize*>(descriptor_->extension_data(LV2_UI__resize));
  if (resize && resize->ui_resize) resize->ui_resize(ui_, width, height);
}

void Lv2EditorHost::TouchPort(void* handle, uint32_t port, bool grabbed) {
  // Grabs and releases are kept in the order they arrive.
  static_cast<Lv2EditorHost*>(handle)->touches_.push_back({port, grabbed});
}
