#pragma once
#include <cstdlib>
#include <string>

// The folder the module test hosts load the deliverables from: the build's
// dist/<platform>/, or TORVA_MODULE_DIR when it is set, which scripts/test
// points at an unpacked release archive so that the shipped modules pass the
// same tests. Either way it has the layout of dist/<platform>/.
inline std::string DeliverableDir() {
  const char* dir = std::getenv("TORVA_MODULE_DIR");
  return dir && *dir ? std::string(dir) : std::string(TORVA_DIST_PLATFORM_DIR);
}
