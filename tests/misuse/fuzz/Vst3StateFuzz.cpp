// libFuzzer target: arbitrary bytes as a VST3 state stream. The first byte
// picks the entry (component setState, controller setComponentState,
// controller setState) and the sample size of the block that follows; the
// rest is the stream, handed to a fresh effect of the built module reached
// through its exports only. Afterwards every parameter must be finite and
// inside 0..1 and one processed block finite. Built by scripts/module-fuzz,
// not by the default build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/common/misuse/Vst3Instance.h"
#include "tests/common/vst3/HostObjects.h"

using namespace vst3;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Vst3Instance fx(TORVA_FUZZ_DIST "/TORVA.vst3/Contents/x86_64-linux/TORVA.so");
  if (!fx.Ok()) std::abort();
  if (size == 0) return 0;
  const int entry = data[0] % 3;
  const int32 sampleSize = (data[0] >> 2) & 1 ? kSample64 : kSample32;
  host::MemoryStream stream(std::vector<std::uint8_t>(data + 1, data + size));
  stream.failShortReads_ = (data[0] >> 3) & 1;
  switch (entry) {
    case 0: fx.component->setState(&stream); break;
    case 1: fx.controller->setComponentState(&stream); break;
    default: fx.controller->setEditorState(&stream); break;
  }
  if (!fx.ParametersInRange()) std::abort();
  if (fx.Setup(sampleSize, 512, 48000.0) != kResultOk) std::abort();
  if (!fx.ProcessIsFinite(64)) std::abort();
  return 0;
}
