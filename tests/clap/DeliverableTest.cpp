// The Linux deliverable as a file: it exports clap_entry and nothing else,
// and loads with every symbol resolved at once. The Windows module's tables
// are checked by tests/common/CheckWindowsModule.cmake.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "tests/clap/ClapTestHost.h"

namespace {

#if !defined(_WIN32)
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

TEST(ClapDeliverable, LinuxModuleExportsOnlyClapEntry) {
  const std::string module = claphost::ModulePath();
  std::istringstream lines(RunCommand("nm -D --defined-only '" + module + "'"));
  std::set<std::string> names;
  std::string address, type, name;
  while (lines >> address >> type >> name) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"clap_entry"}));
  // No instruction beyond the x86-64 baseline's SSE2 may be required: the
  // build never asks for a wider set.
  EXPECT_EQ(RunCommand("objdump -d --no-show-raw-insn '" + module +
                       "' | grep -cE '\\bv(add|mul|sub|fmadd)[a-z0-9]*\\b'"),
            "0\n")
      << "AVX instructions in the module";
}
#endif

}  // namespace
