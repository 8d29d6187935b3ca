// libFuzzer target: arbitrary bytes as a CLAP state stream. The first byte
// picks the largest read the stream answers (1 to 64 bytes) and whether the
// instance is processing while the state arrives; the rest is the stream,
// loaded into a fresh instance of the built module reached through
// clap_entry only. Afterwards every parameter must be finite and inside its
// range, a refused load must have changed nothing, and one processed block
// must be finite. Built by scripts/module-fuzz, not by the default build.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/common/clap/ClapTestHost.h"

using namespace claphost;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ClapModule module(TORVA_FUZZ_DIST "/TORVA.clap");
  TestHost host;
  ClapInstance fx(host, module);
  if (!fx.Ok()) std::abort();
  if (size == 0) return 0;
  const size_t grain = 1 + (data[0] & 63);
  const bool processing = (data[0] >> 6) & 1;
  if (processing && (!fx.Activate(48000.0, 512) || !fx.Start())) std::abort();
  double before[kNumParams];
  for (int i = 0; i < kNumParams; ++i) before[i] = fx.Value(static_cast<clap_id>(i));
  const bool loaded = fx.Load(std::vector<std::uint8_t>(data + 1, data + size), grain);
  const clap_plugin_params* params = fx.Params();
  for (uint32_t i = 0; i < kNumParams; ++i) {
    clap_param_info info;
    if (!params->get_info(fx.Plugin(), i, &info)) std::abort();
    const double v = fx.Value(i);
    if (!(v >= info.min_value && v <= info.max_value)) std::abort();
    if (!loaded && v != before[i]) std::abort();
  }
  if (!loaded && host.rescans != 0) std::abort();  // nothing changed, nothing to rescan
  if (!processing && (!fx.Activate(48000.0, 512) || !fx.Start())) std::abort();
  AudioBlock block(2, 64, SampleSize::Double, Placement::InPlace);
  block.FillNoise(size, 64);
  if (fx.Process(block, 64) != clap::kProcessContinue) std::abort();
  for (int c = 0; c < 2; ++c) {
    for (int f = 0; f < 64; ++f) {
      if (!std::isfinite(block.Out(c, f))) std::abort();
    }
  }
  return 0;
}
