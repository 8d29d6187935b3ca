// libFuzzer target: arbitrary bytes as a VST2 chunk. The first byte picks
// the bank (even) or the program (odd) form, the rest is handed to
// effSetChunk of a fresh effect of the built module, reached through its
// export only. Afterwards every parameter must be finite and inside 0..1 and
// one processed block finite. Built by scripts/module-fuzz, not by the
// default build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/common/misuse/Vst2Instance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Vst2Instance fx(TORVA_FUZZ_DIST "/TORVA.so");
  if (!fx.Ok()) std::abort();
  if (size == 0) return 0;
  const VstInt32 index = data[0] & 1;  // 0: bank, 1: program
  std::vector<std::uint8_t> chunk(data + 1, data + size);
  fx.Dispatch(effSetChunk, index, VstIntPtr(chunk.size()), chunk.empty() ? nullptr : chunk.data());
  if (!fx.ParametersInRange()) std::abort();
  // One block in each precision; short, so that the fuzzer runs many inputs.
  if (!fx.ProcessIsFinite(64)) std::abort();
  if (!fx.ProcessIsFinite(64, true)) std::abort();
  return 0;
}
