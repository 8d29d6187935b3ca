#pragma once
#include <CLI/CLI.hpp>

#include "tools/common/EffectSettings.h"

// The five parameter options every tool takes as plain values, the way a
// host's text entry sets them: --mic, --size, --character, --output (0 to
// 10) and --bypass (0 or 1).
void AddParameterOptions(CLI::App& app, EffectSettings* settings);
