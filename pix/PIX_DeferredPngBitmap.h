#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "pix/PIX_IBitmap.h"
#include "pix/PIX_MemBitmap.h"
#include "pix/PIX_PngFrameIndex.h"

// A PNG image whose size is read from its header at once and whose pixels are
// decoded on first use, so that building an editor does not wait for every
// image to decode. The PNG data must outlive the bitmap (module resources
// do). Decoding runs once, on whichever thread first asks for the pixels
// (others asking at the same time wait for it); after that the pixels are
// only read. A stream that fails to decode, or decodes to another size than
// its header said, leaves the bitmap without pixels: it draws nothing.
//
// A filmstrip carrying a frame index (PIX_PngFrameIndex) is decoded frame by
// frame through FramePart and FrameData: each frame when first asked for,
// then kept, so the memory held grows with the frames shown. FramePart keeps
// only the frame's part that is not transparent black. Any damage met in a
// frame, or a request for the whole image, decodes the whole image as
// above; frames are then served from it.
class PIX_DeferredPngBitmap : public PIX_IBitmap {
 public:
  // Null when the data is not a PNG stream with a usable header.
  static PIX_DeferredPngBitmap* FromPngData(const void* data, int length);
  ~PIX_DeferredPngBitmap() override;

  // Any thread; decodes on the first call.
  Pixel32* PixelData() const override;
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  int RowSpan() const override;
  // Decoded images are shared and read-only: always false, nothing changes.
  bool SetSize(int width, int height) override;

  // Any thread: decodes now if that has not happened; true when pixels exist.
  bool EnsureDecoded() const;

  // Any thread. The frame decoded alone where the strip is indexed for
  // exactly `frames` frames; otherwise from the whole image.
  Pixel32* FrameData(int index, int frames) const override;
  // Any thread. The frame's part decoded alone where the strip is indexed
  // for exactly `frames` frames; otherwise the whole frame from the image.
  bool FramePart(int index, int frames, PIX_FramePart* part) const override;
  // Any thread.
  long long DecodedBytes() const override;
  bool HasFrameIndex() const { return mIndex.Valid(); }

 private:
  PIX_DeferredPngBitmap(const void* data, int length, int width, int height);

  struct StoredPart {
    std::unique_ptr<PIX_MemBitmap> pixels;  // null for a wholly transparent frame
    PIX_Rect box;
    bool decoded = false;
  };

  // True while frames come from the index; callers hold mFramesMutex.
  bool DecodesAlone(int frames) const;
  // Decodes frame `index`'s part into `slot`; false on damage.
  bool DecodePart(int index, StoredPart& slot) const;

  const void* mData;
  int mLength;
  int mWidth;
  int mHeight;
  mutable std::once_flag mOnce;
  mutable std::unique_ptr<PIX_MemBitmap> mPixels;
  mutable std::atomic<bool> mWholeDecoded{false};  // mPixels is set for good

  PIX_PngFrameIndex mIndex;
  // Frames decoded alone, by index; filled under mFramesMutex, never
  // replaced, so a pointer handed out stays valid.
  mutable std::mutex mFramesMutex;
  mutable std::vector<std::unique_ptr<PIX_MemBitmap>> mFrames;
  mutable std::vector<StoredPart> mParts;
  mutable bool mFramesFailed = false;  // guarded by mFramesMutex
  mutable std::atomic<long long> mFrameBytes{0};
};

// Reads width and height from the PNG signature and IHDR chunk without
// decoding; false when the header is missing, damaged or gives a size whose
// 32-bit pixel buffer would not fit in an int.
bool PIX_ReadPngSize(const void* data, int length, int* width, int* height);
