#pragma once
#include <string>

// "<tool> <version>": every tool carries the version every module reports,
// without building an effect to ask it.
std::string ToolVersionText(const char* tool);
