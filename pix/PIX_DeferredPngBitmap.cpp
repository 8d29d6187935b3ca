#include "pix/PIX_DeferredPngBitmap.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "pix/PIX_PngReader.h"

namespace {
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
constexpr unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// Rows are padded to 4 pixels in memory (PIX_MemBitmap).
int PaddedRow(int width) { return (width + 3) & ~3; }
}  // namespace

bool PIX_ReadPngSize(const void* data, int length, int* width, int* height) {
  // Signature, IHDR length and type, width, height.
  if (!data || length < 24) return false;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (std::memcmp(p, kSignature, 8) != 0) return false;
  if (BigEndian32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  const uint32_t w = BigEndian32(p + 16);
  const uint32_t h = BigEndian32(p + 20);
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
  // The decoded 32-bit pixels, rows padded, must fit in an int of bytes.
  const uint64_t paddedRow = (static_cast<uint64_t>(w) + 3u) & ~uint64_t(3);
  if (paddedRow * h * 4u > static_cast<uint64_t>(INT_MAX)) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

PIX_DeferredPngBitmap* PIX_DeferredPngBitmap::FromPngData(const void* data, int length) {
  int w = 0, h = 0;
  if (!PIX_ReadPngSize(data, length, &w, &h)) return nullptr;
  return new PIX_DeferredPngBitmap(data, length, w, h);
}

PIX_DeferredPngBitmap::PIX_DeferredPngBitmap(const void* data, int length, int width, int height)
    : mData(data), mLength(length), mWidth(width), mHeight(height) {
  // An index that does not fit the header's image is no index.
  if (mIndex.Parse(data, length) && (mIndex.Width() != width)) mIndex = PIX_PngFrameIndex();
  if (mIndex.Valid()) mFrames.resize(std::size_t(mIndex.Frames()));
}

PIX_DeferredPngBitmap::~PIX_DeferredPngBitmap() = default;

bool PIX_DeferredPngBitmap::EnsureDecoded() const {
  std::call_once(mOnce, [this] {
    std::unique_ptr<PIX_MemBitmap> decoded(PIX_DecodePngMemory(mData, mLength));
    // A stream whose pixels disagree with its header keeps no pixels: the
    // size the editor laid out with must stay true.
    if (decoded && decoded->Width() == mWidth && decoded->Height() == mHeight &&
        decoded->RowSpan() == PaddedRow(mWidth) && decoded->PixelData()) {
      mPixels = std::move(decoded);
      mWholeDecoded.store(true, std::memory_order_release);
    }
  });
  return mPixels != nullptr;
}

Pixel32* PIX_DeferredPngBitmap::PixelData() const {
  return EnsureDecoded() ? mPixels->PixelData() : nullptr;
}

Pixel32* PIX_DeferredPngBitmap::FrameData(int index, int frames) const {
  if (frames < 1 || index < 0 || index >= frames) return nullptr;
  if (mIndex.Valid() && frames == mIndex.Frames() &&
      !mWholeDecoded.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(mFramesMutex);
    if (!mFramesFailed) {
      std::unique_ptr<PIX_MemBitmap>& slot = mFrames[std::size_t(index)];
      if (!slot) {
        auto frame = std::make_unique<PIX_MemBitmap>();
        frame->SetSize(mWidth, mIndex.FrameHeight());
        if (frame->PixelData() && frame->Width() == mWidth &&
            mIndex.DecodeFrame(index, frame->PixelData(), frame->RowSpan())) {
          mFrameBytes += static_cast<long long>(frame->RowSpan()) * frame->Height() * 4;
          slot = std::move(frame);
        } else {
          // Damage in one frame puts the index in doubt: from now on the
          // whole image is decoded and checked, as without an index.
          mFramesFailed = true;
        }
      }
      if (slot) return slot->PixelData();
    }
  }
  return PIX_IBitmap::FrameData(index, frames);
}

long long PIX_DeferredPngBitmap::DecodedBytes() const {
  long long bytes = mFrameBytes.load();
  if (mWholeDecoded.load(std::memory_order_acquire))
    bytes += static_cast<long long>(mPixels->RowSpan()) * mPixels->Height() * 4;
  return bytes;
}

int PIX_DeferredPngBitmap::RowSpan() const { return PaddedRow(mWidth); }

bool PIX_DeferredPngBitmap::SetSize(int, int) { return false; }
