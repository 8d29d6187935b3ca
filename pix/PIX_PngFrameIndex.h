#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pix/Pixel32.h"

// The frame index of a filmstrip PNG: the private chunk "frIX" before the
// image data records, for each frame (a band of rows), where its own deflate
// segment starts in the concatenated image data. The strip's writer flushes
// the compressor fully at each frame and gives each frame's first row a
// filter that does not read the row above, so one frame inflates and
// unfilters without any other. Every other reader skips the chunk and sees
// one ordinary image.
//
// Chunk data, big-endian: frame count, frame height in rows, then per frame
// the segment's offset. Only 8-bit RGB or RGBA, not interlaced, is indexed.
//
// Immutable once parsed; any thread may decode frames at the same time. The
// PNG data is read in place and must outlive the index.
class PIX_PngFrameIndex {
 public:
  // False (and the index empty) when the stream carries no index or one
  // that does not fit the image: then the image loads as a whole. Checks
  // the chunk layout, the index's checksum and numbers, and that no segment
  // would have to inflate beyond deflate's best ratio.
  bool Parse(const void* data, int length);

  bool Valid() const { return frames_ > 0; }
  int Frames() const { return frames_; }
  int FrameHeight() const { return frameHeight_; }
  int Width() const { return width_; }

  // Inflates and unfilters frame `index` into `rows` (FrameHeight rows of
  // Width pixels, `span` pixels apart) as Pixel32. False on any damage met
  // (checksum of a data chunk read, inflate error, wrong length, bad filter):
  // the caller then decodes the whole image instead.
  bool DecodeFrame(int index, Pixel32* rows, int span) const;

  // Where a frame's rows go as they are decoded, top to bottom: Row gets
  // row y's Width() pixels as unfiltered bytes, R, G, B (and A with 4
  // channels), for pngrows::ConvertRow. A failed decode may stop after any
  // row.
  class RowSink {
   public:
    virtual void Row(int y, const std::uint8_t* bytes, int channels) = 0;

   protected:
    ~RowSink() = default;
  };
  // As DecodeFrame, handing each row to `sink`.
  bool DecodeFrameRows(int index, RowSink& sink) const;

 public:
  // One IDAT chunk as the frames' segments see it.
  struct DataChunk {
    std::uint64_t streamOffset;  // of its first byte in the concatenated data
    const unsigned char* bytes;
    std::uint32_t length;
    const unsigned char* typeAndData;  // for the checksum: type, then data
  };

 private:
  const unsigned char* ChunkByteAt(std::uint64_t offset, std::size_t* chunk) const;

  std::vector<DataChunk> chunks_;
  std::vector<std::uint64_t> offsets_;  // per frame, then the end of the data
  std::uint64_t dataLength_ = 0;
  int frames_ = 0;
  int frameHeight_ = 0;
  int width_ = 0;
  int channels_ = 0;
};
