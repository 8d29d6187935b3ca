// The Linux deliverable as a file: it exports clap_entry and nothing else
// and asks for no instruction set beyond the x86-64 baseline. The Windows
// module's tables are checked by tests/common/CheckWindowsModule.cmake.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "tests/common/clap/ClapTestHost.h"
#include "tests/common/CommandLineRun.h"

namespace {

#if !defined(_WIN32)
TEST(ClapDeliverable, LinuxModuleExportsOnlyClapEntry) {
  const std::string module = claphost::ModulePath();
  std::istringstream lines(CommandOutput("nm -D --defined-only '" + module + "'"));
  std::set<std::string> names;
  std::string address, type, name;
  while (lines >> address >> type >> name) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"clap_entry"}));
  // No instruction beyond the x86-64 baseline's SSE2 may be required: the
  // build never asks for a wider set.
  EXPECT_EQ(CommandOutput("objdump -d --no-show-raw-insn '" + module +
                          "' | grep -cE '\\bv(add|mul|sub|fmadd)[a-z0-9]*\\b'"),
            "0\n")
      << "AVX instructions in the module";
}
#endif

}  // namespace
