#pragma once
#include "framework/plugbase/PackedVersion.h"
#include "framework/plugbase/PluginIdentity.h"

// The cabinet's identity in every module. The unique id "TRV1" and the maker
// code "Fenn" are what hosts store projects under: they never change.
inline constexpr PluginIdentity kTorvaIdentity = {
    "TORVA",
    "",
    "FennickAudioLab",
    "https://fennickaudiolab.example",
    "support@fennickaudiolab.example",
    PackVersion(1, 0, 0),
    FourCharCode("TRV1"),
    FourCharCode("Fenn"),
    {0xF2AEE70D, 0x00DE4F4E},
    "Fx",
};
