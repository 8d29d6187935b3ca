#pragma once
#include "framework/plugbase/PackedVersion.h"
#include "framework/plugbase/PluginIdentity.h"
#include "framework/plugbase/PluginShape.h"

// Who the small effects are that tests build over a binding: version 1.0.0,
// unique id "Prob", maker code "Makr". A test program that links a binding's
// module entry describes its effect with the same record.
inline constexpr PluginIdentity kProbeIdentity = {
    "Probe",
    "",
    "Maker",
    "",
    "",
    PackVersion(1, 0, 0),
    FourCharCode("Prob"),
    FourCharCode("Makr"),
    {1, 2},
    "Fx",
};

// A plain effect's shape (no MIDI, stored by its parameter values) with the
// given channel configuration and list sizes.
constexpr PluginShape ProbeShape(const char* channelConfig, int numParams, int numPresets) {
  return {channelConfig,     numParams, numPresets, MidiUse::NotUsed, StateStorage::ParameterValues,
          PluginRole::Effect};
}
