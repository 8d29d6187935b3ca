/*
 * Builds the version line from the module identity's packed version, written dotted.
 */
#include "tools/common/ToolVersion.h"

#include "effect/TorvaIdentity.h"
#include "framework/plugbase/PackedVersion.h"

std::string ToolVersionText(const char* tool) {
  return std::string(tool) + " " + DottedVersionText(kTorvaIdentity.version);
}
