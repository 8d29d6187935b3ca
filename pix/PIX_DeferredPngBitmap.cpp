#include "pix/PIX_DeferredPngBitmap.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "pix/PIX_PngReader.h"
#include "pix/PngRowFilter.h"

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
  if (mIndex.Valid()) {
    mFrames.resize(std::size_t(mIndex.Frames()));
    mParts.resize(std::size_t(mIndex.Frames()));
  }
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
  {
    std::lock_guard<std::mutex> lock(mFramesMutex);
    if (DecodesAlone(frames)) {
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

bool PIX_DeferredPngBitmap::DecodesAlone(int frames) const {
  return mIndex.Valid() && frames == mIndex.Frames() && !mFramesFailed &&
         !mWholeDecoded.load(std::memory_order_acquire);
}

namespace {
// Collects a frame's rows as the runs between each row's first and last
// pixel that is not transparent black, then lays them into the rectangle
// around them all.
class PartCollector : public PIX_PngFrameIndex::RowSink {
 public:
  explicit PartCollector(int width) : width_(width) {}

  void Row(int y, const std::uint8_t* bytes, int channels) override {
    // Only an RGBA pixel can be transparent black.
    int first = 0, last = width_;
    if (channels == 4) pngrows::NonzeroSpan(bytes, width_, &first, &last);
    if (first == last) return;
    runs_.push_back(Run{y, first, last, pixels_.size()});
    pixels_.resize(pixels_.size() + std::size_t(last - first));
    pngrows::ConvertRow(bytes + std::ptrdiff_t(first) * channels, &pixels_[runs_.back().at],
                        last - first, channels);
    if (box_.right == 0) box_ = PIX_Rect{first, y, last, y + 1};
    box_.left = std::min(box_.left, first);
    box_.right = std::max(box_.right, last);
    box_.bottom = y + 1;
  }

  const PIX_Rect& Box() const { return box_; }

  // The box's pixels: each run in place, the rest transparent black.
  bool Fill(PIX_MemBitmap* part) const {
    const int w = box_.right - box_.left, h = box_.bottom - box_.top;
    part->SetSize(w, h);
    Pixel32* out = part->PixelData();
    if (!out || part->Width() != w || part->Height() != h) return false;
    const std::ptrdiff_t span = part->RowSpan();
    std::size_t next = 0;
    for (int y = 0; y < h; ++y) {
      Pixel32* row = out + y * span;
      std::fill(row, row + span, Pixel32(0));
      if (next < runs_.size() && runs_[next].y == box_.top + y) {
        const Run& r = runs_[next++];
        std::copy(pixels_.begin() + std::ptrdiff_t(r.at),
                  pixels_.begin() + std::ptrdiff_t(r.at) + (r.last - r.first),
                  row + (r.first - box_.left));
      }
    }
    return true;
  }

 private:
  struct Run {
    int y;
    int first;
    int last;
    std::size_t at;
  };
  int width_;
  std::vector<Pixel32> pixels_;
  std::vector<Run> runs_;
  PIX_Rect box_;
};
}  // namespace

bool PIX_DeferredPngBitmap::DecodePart(int index, StoredPart& slot) const {
  PartCollector collector(mWidth);
  if (!mIndex.DecodeFrameRows(index, collector)) return false;
  slot.box = collector.Box();
  if (slot.box.right > slot.box.left) {
    auto pixels = std::make_unique<PIX_MemBitmap>();
    if (!collector.Fill(pixels.get())) return false;
    mFrameBytes += static_cast<long long>(pixels->RowSpan()) * pixels->Height() * 4;
    slot.pixels = std::move(pixels);
  }
  slot.decoded = true;
  return true;
}

bool PIX_DeferredPngBitmap::FramePart(int index, int frames, PIX_FramePart* part) const {
  if (frames < 1 || index < 0 || index >= frames) return false;
  {
    std::lock_guard<std::mutex> lock(mFramesMutex);
    if (DecodesAlone(frames)) {
      StoredPart& slot = mParts[std::size_t(index)];
      // Damage in one frame puts the index in doubt: from now on the whole
      // image is decoded and checked, as without an index.
      if (!slot.decoded && !DecodePart(index, slot)) mFramesFailed = true;
      if (slot.decoded) {
        part->box = slot.box;
        part->first = slot.pixels ? slot.pixels->PixelData() : nullptr;
        part->span = slot.pixels ? slot.pixels->RowSpan() : 0;
        return true;
      }
    }
  }
  return PIX_IBitmap::FramePart(index, frames, part);
}

long long PIX_DeferredPngBitmap::DecodedBytes() const {
  long long bytes = mFrameBytes.load();
  if (mWholeDecoded.load(std::memory_order_acquire))
    bytes += static_cast<long long>(mPixels->RowSpan()) * mPixels->Height() * 4;
  return bytes;
}

int PIX_DeferredPngBitmap::RowSpan() const { return PaddedRow(mWidth); }

bool PIX_DeferredPngBitmap::SetSize(int, int) { return false; }
