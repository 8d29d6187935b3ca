#pragma once
#include <string>

// A path of the build machine's file system as the test program must open
// it: unchanged natively; under Wine the Unix root is drive Z:.
inline std::string BuildMachinePath(const std::string& path) {
#ifdef _WIN32
  if (!path.empty() && path[0] == '/') return "Z:" + path;
#endif
  return path;
}
