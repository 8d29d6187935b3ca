#pragma once
#include <string>

struct PluginIdentity;

// What an LV2 bundle needs beyond the effect's identity and parameter list:
// each control port's symbol (the key a host stores sessions and presets
// under, so it never changes) and the parameter that carries the
// lv2:enabled designation (1 runs the effect). Defined by the effect, like
// ModulePluginIdentity; any thread, the record is constant.
struct Lv2EffectInfo {
  const char* const* paramSymbols;  // one per parameter, in parameter order
  int numParams;
  int enabledParam;  // -1: none
};
const Lv2EffectInfo& ModuleLv2Info();

// The two plug-ins of the bundle: the effect's two channel configurations.
enum class Lv2ChannelLayout { Stereo, Mono };
constexpr int kNumLv2Layouts = 2;

constexpr int ChannelCount(Lv2ChannelLayout layout) {
  return layout == Lv2ChannelLayout::Stereo ? 2 : 1;
}
// Audio ports come first (inputs, then outputs), then one control input port
// per parameter.
constexpr int AudioPortCount(Lv2ChannelLayout layout) { return 2 * ChannelCount(layout); }

// The URIs, all below the maker's: <maker URL>/lv2/<effect name in lower
// case>/stereo, .../mono and .../ui. Any thread.
std::string Lv2PluginUri(const PluginIdentity& identity, Lv2ChannelLayout layout);
std::string Lv2UiUri(const PluginIdentity& identity);
// The layout whose plug-in URI is `uri`; false when none is.
bool Lv2LayoutOfUri(const PluginIdentity& identity, const char* uri, Lv2ChannelLayout* layout);

// The shared objects inside the bundle.
constexpr const char* kLv2PluginBinary = "TORVA.so";
constexpr const char* kLv2UiBinary = "TORVA_ui.so";
