#pragma once
#include <ostream>

#include "framework/lv2/Lv2EffectInfo.h"

class IFxBase;
struct PluginIdentity;

// The bundle's Turtle, written from the effect's one identity and parameter
// list at build time, so that the description can never disagree with the
// binaries: manifest.ttl names both plug-ins and the UI with their binaries;
// the plug-ins' file (kLv2PluginTurtle) describes them, their ports and the
// UI. `effect` is an instance of the effect on any binding.
constexpr const char* kLv2PluginTurtle = "TORVA.ttl";

void WriteLv2Manifest(const PluginIdentity& identity, std::ostream& out);
void WriteLv2PluginTurtle(const IFxBase& effect, const PluginIdentity& identity,
                          const Lv2EffectInfo& info, std::ostream& out);
