/*
 * Builds the bundle's URIs from the maker's URL and the effect name, and maps a plug-in URI back
 * to its channel layout by comparing it with each layout's URI in turn.
 */
#include "framework/lv2/Lv2EffectInfo.h"

#include <cctype>
#include <cstring>

#include "framework/plugbase/PluginIdentity.h"

namespace {
// Trailing slashes are dropped so no double slash appears, and the effect name is lowercased byte
// by byte.
std::string UriBase(const PluginIdentity& identity) {
  std::string base = identity.makerUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  base += "/lv2/";
  for (const char* c = identity.effectName; *c; ++c) {
    base += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return base;
}
}  // namespace

std::string Lv2PluginUri(const PluginIdentity& identity, Lv2ChannelLayout layout) {
  return UriBase(identity) + (layout == Lv2ChannelLayout::Stereo ? "/stereo" : "/mono");
}

std::string Lv2UiUri(const PluginIdentity& identity) { return UriBase(identity) + "/ui"; }

bool Lv2LayoutOfUri(const PluginIdentity& identity, const char* uri, Lv2ChannelLayout* layout) {
  // A null uri matches nothing and leaves *layout untouched.
  if (!uri) return false;
  for (Lv2ChannelLayout l : {Lv2ChannelLayout::Stereo, Lv2ChannelLayout::Mono}) {
    if (Lv2PluginUri(identity, l) == uri) {
      *layout = l;
      return true;
    }
  }
  return false;
}
