// torva-lv2-turtle DIR: writes the LV2 bundle's Turtle (manifest.ttl and the
// plug-ins' file) into DIR from the effect's identity and parameter list.
// Run by the build; any failure is one line on stderr and status 1.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "effect/TORVA.h"
#include "framework/lv2/Lv2TurtleWriter.h"
#include "framework/plugbase/PluginIdentity.h"

namespace {
template <class Write>
bool WriteFile(const std::string& path, Write write) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  write(out);
  out.close();
  return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: torva-lv2-turtle DIR\n");
    return 1;
  }
  const std::string dir = argv[1];
  std::unique_ptr<IFxBase> effect(CreatePluginInstance(nullptr));
  const PluginIdentity& identity = ModulePluginIdentity();
  if (ModuleLv2Info().numParams != effect->NumParams()) {
    std::fprintf(stderr, "torva-lv2-turtle: %d port symbols for %d parameters\n",
                 ModuleLv2Info().numParams, effect->NumParams());
    return 1;
  }
  const bool ok = WriteFile(dir + "/manifest.ttl",
                            [&](std::ostream& out) { WriteLv2Manifest(identity, out); }) &&
                  WriteFile(dir + "/" + kLv2PluginTurtle, [&](std::ostream& out) {
                    WriteLv2PluginTurtle(*effect, identity, ModuleLv2Info(), out);
                  });
  if (!ok) {
    std::fprintf(stderr, "torva-lv2-turtle: cannot write the Turtle files into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
