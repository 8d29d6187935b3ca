// Decoding the editor's six images from memory, as the editor loads them
// from the module's resources: one benchmark per image.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pix/PIX_PngReader.h"

namespace {

// A missing or unreadable file gives an empty vector, which DecodeImage turns into a skipped
// benchmark.
std::vector<char> ReadImage(const char* name) {
  std::ifstream in(std::string(TORVA_SOURCE_DIR) + "/effect/resources/img/" + name + ".png",
                   std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file is read once, outside the timed loop. Each iteration decodes the same bytes, and
// freeing the bitmap at the end of the iteration is timed as well.
void DecodeImage(benchmark::State& state, const char* name) {
  const std::vector<char> data = ReadImage(name);
  if (data.empty()) {
    state.SkipWithError("image not found");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<PIX_MemBitmap> bitmap(PIX_DecodePngMemory(data.data(), int(data.size())));
    if (!bitmap) {
      state.SkipWithError("image does not decode");
      return;
    }
    // Keeps the decoded pixels observed so the decode is not optimised away.
    benchmark::DoNotOptimize(bitmap->PixelData());
  }
  // Reports the compressed size beside the time, for comparing images.
  state.counters["file_bytes"] = double(data.size());
}

BENCHMARK_CAPTURE(DecodeImage, BG, "BG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeImage, MIC, "MIC")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeImage, SIZE, "SIZE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeImage, CHA, "CHA")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeImage, OUT, "OUT")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeImage, BYPASS, "BYPASS")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
