#pragma once
#include <cstdint>

// Which binding an instance stands on, one code per host format, in this
// order (VST2 is 0, VST3 1). The binding supplies it to IFxBase;
// GetPluginFormat answers it (the editor reads it).
enum class PluginFormat : int32_t { VST2, VST3, CLAP, LV2, Offline };
