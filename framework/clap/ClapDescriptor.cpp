/*
 * Builds the module's one CLAP descriptor on first use and keeps it for the module's life. The id
 * and version strings live in a function-local static, so the descriptor's pointers into them stay
 * valid for as long as it does.
 */
#include "framework/clap/ClapDescriptor.h"

#include <cctype>
#include <cstring>

#include "framework/plugbase/PackedVersion.h"
#include "framework/plugbase/PluginIdentity.h"

namespace {
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The standard features that fit a cabinet: an effect, a fixed filter, for
// mono and stereo tracks.
const char* const kFeatures[] = {"audio-effect", "filter", "stereo", "mono", nullptr};

// The strings the descriptor points at, made once.
struct DescriptorText {
  std::string id;
  std::string version;
};

const DescriptorText& Text() {
  // A function-local static: it is built once on the first call, and C++ makes that first build
  // thread-safe.
  static const DescriptorText text = [] {
    const PluginIdentity& identity = ModulePluginIdentity();
    DescriptorText t;
    t.id = ClapPluginIdFrom(identity.makerUrl, identity.effectName);
    t.version = DottedVersionText(identity.version);
    return t;
  }();
  return text;
}
}  // namespace

std::string ClapPluginIdFrom(const char* makerUrl, const char* effectName) {
  std::string host = makerUrl ? makerUrl : "";
  const size_t scheme = host.find("://");
  if (scheme != std::string::npos) host.erase(0, scheme + 3);
  // This cuts off any path, port, query or fragment, so "maker.example:8080/x" becomes
  // "maker.example".
  host = host.substr(0, host.find_first_of("/:?#"));
  if (host.compare(0, 4, "www.") == 0) host.erase(0, 4);
  std::string id;
  // Each pass moves the last label to the end of the id. For "maker.example" this gives "example."
  // and then "maker.".
  while (!host.empty()) {
    const size_t dot = host.rfind('.');
    id += host.substr(dot == std::string::npos ? 0 : dot + 1) + ".";
    host.erase(dot == std::string::npos ? 0 : dot);
  }
  // A null or host-less URL leaves only the effect name, lowercased.
  return Lower(id + (effectName ? effectName : ""));
}

const clap_plugin_descriptor& ClapPluginDescriptor() {
  static const clap_plugin_descriptor descriptor = [] {
    const PluginIdentity& identity = ModulePluginIdentity();
    const DescriptorText& text = Text();
    clap_plugin_descriptor d;
    // Zeroing first leaves every field not set below null.
    std::memset(&d, 0, sizeof d);
    d.clap_version = clap::kVersion;
    d.id = text.id.c_str();
    d.name = identity.effectName;
    d.vendor = identity.makerName;
    d.url = identity.makerUrl;
    d.manual_url = "";
    d.support_url = "";
    d.version = text.version.c_str();
    d.description = "Guitar cabinet simulator";
    d.features = kFeatures;
    return d;
  }();
  return descriptor;
}
