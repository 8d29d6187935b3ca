// The Linux deliverable as a file: what it exports. Runs natively, where the
// binary tools are; the Windows module's tables are checked by
// tests/common/CheckWindowsModule.cmake, and the module itself is exercised
// by the other tests on each target.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/common/CommandLineRun.h"
#include "tests/common/DeliverableDir.h"

namespace {

#if !defined(_WIN32)
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

TEST(Vst3Deliverables, LinuxModuleExportsOnlyItsEntryPoints) {
  const std::string so = DeliverableDir() + "/TORVA.vst3/Contents/x86_64-linux/TORVA.so";
  ASSERT_TRUE(Exists(so)) << so;
  std::istringstream lines(CommandOutput("nm -D --defined-only '" + so + "'"));
  std::set<std::string> names;
  std::string address, type, name;
  while (lines >> address >> type >> name) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

// Current validators refuse a single-file module on Windows: the deliverable
// is the bundle folder, its inner file the module itself (which older hosts
// also load on its own).
TEST(Vst3Deliverables, WindowsModuleIsABundleFolder) {
  const std::string dist = std::string(TORVA_DIST_PLATFORM_DIR) + "/..";
  if (!Exists(dist + "/windows/TORVA.dll")) GTEST_SKIP() << "no Windows build in " << dist;
  const std::string bundle = dist + "/windows/TORVA.vst3";
  EXPECT_EQ(CommandOutput("test -d '" + bundle + "' && echo folder"), "folder\n");
  EXPECT_TRUE(Exists(bundle + "/Contents/x86_64-win/TORVA.vst3"));
}

#endif

}  // namespace
