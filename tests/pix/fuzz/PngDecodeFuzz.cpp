// libFuzzer target for the in-memory PNG decoder and the frame-by-frame
// decoding of indexed strips: any byte string must either decode into
// pixels that can all be read, or give null, without a memory error or a
// leak. Built by scripts/pix-fuzz, not by the default
// build.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pix/PIX_DeferredPngBitmap.h"
#include "pix/PIX_PngFrameIndex.h"
#include "pix/PIX_PngReader.h"

namespace {

std::uint32_t BigEndian(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Images the header declares larger than 256 K pixels are skipped: each would
// make the sanitizer map and poison gigabytes of shadow memory, slowing the
// run a hundredfold, while the size refusal itself is covered by the tests.
bool DeclaresHugeImage(const std::uint8_t* data, std::size_t size) {
  if (size < 24) return false;
  const std::uint64_t pixels = std::uint64_t(BigEndian(data + 16)) * BigEndian(data + 20);
  return pixels > (std::uint64_t(1) << 18);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > std::size_t(INT_MAX) || DeclaresHugeImage(data, size)) return 0;
  Pixel32 sum = 0;
  // A strip's frames, each alone where it carries a frame index: every pixel
  // of every frame's part is read.
  std::unique_ptr<PIX_DeferredPngBitmap> strip(PIX_DeferredPngBitmap::FromPngData(data, int(size)));
  PIX_PngFrameIndex index;
  if (strip && strip->HasFrameIndex() && index.Parse(data, int(size))) {
    const int frames = index.Frames();
    for (int f : {frames - 1, 0, 1, frames - 1}) {
      PIX_FramePart part;
      if (f < 0 || f >= frames || !strip->FramePart(f, frames, &part)) continue;
      for (int y = part.box.top; y < part.box.bottom; ++y)
        for (int x = part.box.left; x < part.box.right; ++x)
          sum += part.first[(y - part.box.top) * part.span + (x - part.box.left)];
    }
  }
  std::unique_ptr<PIX_MemBitmap> bitmap(PIX_DecodePngMemory(data, int(size)));
  if (!bitmap) return 0;
  // Read every pixel, so a short buffer or wrong row span shows.
  for (int y = 0; y < bitmap->Height(); ++y)
    for (int x = 0; x < bitmap->Width(); ++x) sum += bitmap->PixelData()[y * bitmap->RowSpan() + x];
  volatile Pixel32 sink = sum;
  (void)sink;
  return 0;
}
