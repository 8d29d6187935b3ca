/*
 * Writes the bundle's Turtle text: the manifest names both plug-in URIs and the UI with their
 * binaries, and the plug-in description gives the maker, each layout's plug-in with its ports, and
 * the X11 UI. Both begin with the same prefix block. Port indices follow the order
 * IFxLV2::ConnectPort decodes: audio inputs, then audio outputs, then one control port per
 * parameter.
 */
#include "framework/lv2/Lv2TurtleWriter.h"

#include <cstdio>
#include <string>

#include "framework/plugbase/IFxBase.h"
#include "framework/plugbase/PluginIdentity.h"

namespace {

constexpr const char* kPrefixes = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n";

constexpr Lv2ChannelLayout kLayouts[kNumLv2Layouts] = {Lv2ChannelLayout::Stereo,
                                                       Lv2ChannelLayout::Mono};

std::string Iri(const std::string& uri) { return "<" + uri + ">"; }

// A Turtle string literal.
std::string Quoted(const char* text) {
  std::string s = "\"";
  for (const char* c = text; *c; ++c) {
    // Only quote and backslash are escaped; each gets one backslash before it.
    if (*c == '"' || *c == '\\') s += '\\';
    s += *c;
  }
  return s + "\"";
}

// A decimal literal (Turtle reads a number without a point as an integer).
std::string Decimal(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  std::string s = text;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// Always ends in exactly one slash: any trailing slashes are removed before one is added back.
std::string MakerUri(const PluginIdentity& identity) {
  std::string base = identity.makerUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/";
}

const char* const kStereoIn[2][2] = {{"in_l", "Input L"}, {"in_r", "Input R"}};
const char* const kStereoOut[2][2] = {{"out_l", "Output L"}, {"out_r", "Output R"}};

void WriteAudioPort(std::ostream& out, int index, bool input, const char* symbol,
                    const char* name) {
  out << "    [\n      a lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort")
      << " ;\n      lv2:index " << index << " ;\n      lv2:symbol " << Quoted(symbol)
      << " ;\n      lv2:name " << Quoted(name) << "\n    ]";
}

void WriteControlPort(std::ostream& out, int index, const IParamRecord& param, const char* symbol,
                      bool enabled) {
  out << "    [\n      a lv2:ControlPort , lv2:InputPort ;\n      lv2:index " << index
      << " ;\n      lv2:symbol " << Quoted(symbol) << " ;\n      lv2:name " << Quoted(param.name)
      << " ;\n      lv2:default " << Decimal(param.defaultValue) << " ;\n      lv2:minimum "
      << Decimal(param.minValue) << " ;\n      lv2:maximum " << Decimal(param.maxValue);
  // Any non-continuous kind is marked integer; of those, a 0..1 range is also marked toggled.
  if (param.kind != KindContinuous) {
    // Whole values only; a 0..1 whole value is a switch.
    out << " ;\n      lv2:portProperty lv2:integer";
    if (param.minValue == 0.0 && param.maxValue == 1.0) out << " , lv2:toggled";
  }
  // enabledParam of -1 matches no index, so no port is designated then.
  if (enabled) out << " ;\n      lv2:designation lv2:enabled";
  out << "\n    ]";
}

}  // namespace

void WriteLv2Manifest(const PluginIdentity& identity, std::ostream& out) {
  out << kPrefixes;
  for (Lv2ChannelLayout layout : kLayouts) {
    out << Iri(Lv2PluginUri(identity, layout)) << "\n  a lv2:Plugin ;\n  lv2:binary <"
        << kLv2PluginBinary << "> ;\n  rdfs:seeAlso <" << kLv2PluginTurtle << "> .\n\n";
  }
  out << Iri(Lv2UiUri(identity)) << "\n  a ui:X11UI ;\n  ui:binary <" << kLv2UiBinary
      << "> ;\n  rdfs:seeAlso <" << kLv2PluginTurtle << "> .\n";
}

void WriteLv2PluginTurtle(const IFxBase& effect, const PluginIdentity& identity,
                          const Lv2EffectInfo& info, std::ostream& out) {
  out << kPrefixes;
  const std::string maker = Iri(MakerUri(identity));
  out << maker << "\n  a foaf:Person ;\n  foaf:name " << Quoted(identity.makerName)
      << " ;\n  foaf:homepage " << maker << " ;\n  foaf:mbox <mailto:" << identity.makerEmail
      << "> .\n\n";

  const std::string uiUri = Iri(Lv2UiUri(identity));
  // The version's bits 8 to 15 give the minor and its low byte the micro, so 0x010203 yields minor
  // 2 and micro 3.
  const int minor = static_cast<int>((identity.version >> 8) & 0xFF);
  const int micro = static_cast<int>(identity.version & 0xFF);
  for (Lv2ChannelLayout layout : kLayouts) {
    const bool stereo = layout == Lv2ChannelLayout::Stereo;
    // The mono plug-in's name gets a " Mono" suffix so the two layouts appear under different
    // names.
    const std::string name = std::string(identity.effectName) + (stereo ? "" : " Mono");
    out << Iri(Lv2PluginUri(identity, layout))
        << "\n  a lv2:Plugin , lv2:SimulatorPlugin , doap:Project ;\n  doap:name "
        << Quoted(name.c_str()) << " ;\n  doap:maintainer " << maker << " ;\n  lv2:minorVersion "
        << minor << " ;\n  lv2:microVersion " << micro
        << " ;\n  lv2:optionalFeature lv2:hardRTCapable ;\n  ui:ui " << uiUri << " ;\n  lv2:port\n";
    const int channels = ChannelCount(layout);
    int index = 0;
    for (int c = 0; c < channels; ++c, ++index) {
      // Only the very first port has no separator before it; every later port is preceded by " ,".
      // Stereo gives inputs 0 and 1, outputs 2 and 3, controls from 4; mono gives input 0, output
      // 1, controls from 2.
      if (index > 0) out << " ,\n";
      if (stereo) {
        WriteAudioPort(out, index, true, kStereoIn[c][0], kStereoIn[c][1]);
      } else {
        WriteAudioPort(out, index, true, "in", "Input");
      }
    }
    for (int c = 0; c < channels; ++c, ++index) {
      out << " ,\n";
      if (stereo) {
        WriteAudioPort(out, index, false, kStereoOut[c][0], kStereoOut[c][1]);
      } else {
        WriteAudioPort(out, index, false, "out", "Output");
      }
    }
    // Bounded by both counts, so paramSymbols is never read past numParams and ports stop at the
    // shorter list.
    for (int p = 0; p < effect.NumParams() && p < info.numParams; ++p, ++index) {
      out << " ,\n";
      WriteControlPort(out, index, *effect.GetParam(p), info.paramSymbols[p],
                       p == info.enabledParam);
    }
    out << " .\n\n";
  }

  // The UI requires the idle interface and the parent window feature, and may use resize and
  // noUserResize.
  out << uiUri << "\n  a ui:X11UI ;\n  lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
      << "  lv2:optionalFeature ui:resize , ui:noUserResize ;\n"
      << "  lv2:extensionData ui:idleInterface .\n";
}
