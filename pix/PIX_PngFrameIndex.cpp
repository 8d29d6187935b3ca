#include "pix/PIX_PngFrameIndex.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "pix/PngRowFilter.h"

namespace {

constexpr unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Deflate turns one 258-byte match into at least two bits: no segment
// inflates by more than 1032 : 1 (the same bound the whole-image reader
// holds a header's size claim to).
constexpr std::uint64_t kMaxInflateRatio = 1032;

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

bool ChecksumMatches(const unsigned char* typeAndData, std::uint32_t dataLength) {
  // zlib's crc32 takes a uInt length: chunks are at most 2^31 - 1 bytes.
  const uLong crc = crc32(0L, typeAndData, uInt(dataLength + 4));
  return crc == BigEndian32(typeAndData + 4 + dataLength);
}

}  // namespace

bool PIX_PngFrameIndex::Parse(const void* data, int length) {
  *this = PIX_PngFrameIndex();
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (!p || length < 8 + 25 || std::memcmp(p, kSignature, 8) != 0) return false;
  const std::uint64_t end = std::uint64_t(length);
  std::uint64_t at = 8;
  std::uint32_t width = 0, height = 0;
  int colourType = -1;
  const unsigned char* index = nullptr;
  std::uint32_t indexLength = 0;
  bool dataEnded = false, sawTransparency = false;
  for (int n = 0; at + 12 <= end; ++n) {
    const std::uint32_t len = BigEndian32(p + at);
    const unsigned char* type = p + at + 4;
    if (len > 0x7FFFFFFFu || at + 12 + len > end) return false;
    const unsigned char* body = type + 4;
    if (n == 0) {
      if (std::memcmp(type, "IHDR", 4) != 0 || len != 13 || !ChecksumMatches(type, len)) {
        return false;
      }
      width = BigEndian32(body);
      height = BigEndian32(body + 4);
      // 8 bits, RGB or RGBA, deflate, adaptive filtering, not interlaced.
      if (body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[10] != 0 || body[11] != 0 ||
          body[12] != 0) {
        return false;
      }
      colourType = body[9];
    } else if (std::memcmp(type, "frIX", 4) == 0) {
      if (!chunks_.empty() || index) return false;  // after the data, or twice
      index = body;
      indexLength = len;
      if (!ChecksumMatches(type, len)) return false;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      sawTransparency = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      if (dataEnded) return false;  // image data must be one run of chunks
      chunks_.push_back(DataChunk{dataLength_, body, len, type});
      dataLength_ += len;
    } else if (!chunks_.empty()) {
      dataEnded = true;
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += 12 + std::uint64_t(len);
  }
  if (!index || chunks_.empty() || sawTransparency || width == 0 || height == 0 ||
      width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
    *this = PIX_PngFrameIndex();
    return false;
  }
  const bool ok = [&] {
    if (indexLength < 12 || (indexLength - 8) % 4 != 0) return false;
    const std::uint32_t frames = BigEndian32(index);
    const std::uint32_t frameHeight = BigEndian32(index + 4);
    if (frames == 0 || frameHeight == 0 || (indexLength - 8) / 4 != frames) return false;
    if (std::uint64_t(frames) * frameHeight != height) return false;
    // The stream's header: deflate, a window of at most 32 KB, no preset
    // dictionary, and its check bits.
    std::size_t first = 0;
    const unsigned char* cmf = ChunkByteAt(0, &first);
    const unsigned char* flg = ChunkByteAt(1, &first);
    if (!cmf || !flg || (*cmf & 0x0F) != 8 || (*cmf >> 4) > 7 || (*flg & 0x20) != 0 ||
        ((unsigned(*cmf) << 8) | *flg) % 31 != 0) {
      return false;
    }
    channels_ = colourType == 6 ? 4 : 3;
    const std::uint64_t frameBytes = std::uint64_t(frameHeight) *
                                     (1 + std::uint64_t(width) * channels_);
    for (std::uint32_t f = 0; f < frames; ++f) {
      const std::uint64_t offset = BigEndian32(index + 8 + 4 * f);
      if (offset < 2 || offset >= dataLength_) return false;
      if (!offsets_.empty() && offset <= offsets_.back()) return false;
      offsets_.push_back(offset);
    }
    offsets_.push_back(dataLength_);
    for (std::uint32_t f = 0; f < frames; ++f) {
      if (frameBytes / kMaxInflateRatio >= offsets_[f + 1] - offsets_[f]) return false;
    }
    frames_ = int(frames);
    frameHeight_ = int(frameHeight);
    width_ = int(width);
    return true;
  }();
  if (!ok) *this = PIX_PngFrameIndex();
  return ok;
}

const unsigned char* PIX_PngFrameIndex::ChunkByteAt(std::uint64_t offset,
                                                    std::size_t* chunk) const {
  while (*chunk < chunks_.size() &&
         offset >= chunks_[*chunk].streamOffset + chunks_[*chunk].length) {
    ++*chunk;
  }
  if (*chunk >= chunks_.size() || offset < chunks_[*chunk].streamOffset) return nullptr;
  return chunks_[*chunk].bytes + (offset - chunks_[*chunk].streamOffset);
}

namespace {

// The frame's segment fed to inflate chunk by chunk, each chunk's checksum
// checked when the decode first reaches it.
class SegmentReader {
 public:
  SegmentReader(z_stream* z, const std::vector<PIX_PngFrameIndex::DataChunk>& chunks,
                std::uint64_t begin, std::uint64_t end)
      : z_(z), chunks_(chunks), at_(begin), end_(end) {
    // The data chunk holding the segment's first byte.
    next_ =
        std::size_t(std::upper_bound(chunks.begin(), chunks.end(), begin,
                                     [](std::uint64_t v, const PIX_PngFrameIndex::DataChunk& k) {
                                       return v < k.streamOffset;
                                     }) -
                    chunks.begin() - 1);
  }

  // Inflates until the output buffer is full. False on damage, and when the
  // segment (or the stream) ends first.
  bool Fill() {
    while (z_->avail_out > 0) {
      if (z_->avail_in == 0 && !Feed()) return false;
      const int r = inflate(z_, Z_NO_FLUSH);
      if (r == Z_STREAM_END) return z_->avail_out == 0;
      if (!Progressing(r)) return false;
    }
    return true;
  }

  // True when the rest of the segment inflates to nothing: a segment that
  // holds more than its frame is damage, not data to ignore.
  bool RestIsEmpty() {
    unsigned char extra = 0;
    for (;;) {
      z_->next_out = &extra;
      z_->avail_out = 1;
      if (z_->avail_in == 0 && !Feed()) return true;
      const int r = inflate(z_, Z_NO_FLUSH);
      if (z_->avail_out == 0) return false;
      if (r == Z_STREAM_END) return true;
      if (!Progressing(r)) return false;
    }
  }

 private:
  // Z_BUF_ERROR only asks for more input.
  bool Progressing(int r) const { return r == Z_OK || (r == Z_BUF_ERROR && z_->avail_in == 0); }

  // The next piece of the segment as input; false when none is left or its
  // chunk's checksum fails (then the segment is damaged and no input is set).
  bool Feed() {
    if (at_ >= end_ || next_ >= chunks_.size() || damaged_) return false;
    const PIX_PngFrameIndex::DataChunk& k = chunks_[next_++];
    if (!ChecksumMatches(k.typeAndData, k.length)) {
      damaged_ = true;
      return false;
    }
    const std::uint64_t from = at_ - k.streamOffset;
    const std::uint64_t to = std::min<std::uint64_t>(k.length, end_ - k.streamOffset);
    z_->next_in = const_cast<unsigned char*>(k.bytes + from);
    z_->avail_in = uInt(to - from);
    at_ = k.streamOffset + to;
    return true;
  }

  z_stream* z_;
  const std::vector<PIX_PngFrameIndex::DataChunk>& chunks_;
  std::uint64_t at_;
  std::uint64_t end_;
  std::size_t next_ = 0;
  bool damaged_ = false;
};

}  // namespace

namespace {
// Rows straight into a frame's pixels.
class FrameRowsSink : public PIX_PngFrameIndex::RowSink {
 public:
  FrameRowsSink(Pixel32* rows, int span, int width) : rows_(rows), span_(span), width_(width) {}
  void Row(int y, const std::uint8_t* bytes, int channels) override {
    pngrows::ConvertRow(bytes, rows_ + std::ptrdiff_t(y) * span_, width_, channels);
  }

 private:
  Pixel32* rows_;
  int span_;
  int width_;
};
}  // namespace

bool PIX_PngFrameIndex::DecodeFrame(int index, Pixel32* rows, int span) const {
  if (!rows || span < width_) return false;
  FrameRowsSink sink(rows, span, width_);
  return DecodeFrameRows(index, sink);
}

bool PIX_PngFrameIndex::DecodeFrameRows(int index, RowSink& sink) const {
  if (index < 0 || index >= frames_) return false;
  const int rowBytes = width_ * channels_;
  // Two filtered rows, this one and the one above, each with its filter
  // byte and the slack the unfiltering reads past the last pixel: the frame
  // streams through them straight into its pixels.
  const std::size_t stride = 1 + std::size_t(rowBytes) + pngrows::kRowSlack;
  std::vector<unsigned char> buffer(2 * stride);
  z_stream z = {};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  SegmentReader reader(&z, chunks_, offsets_[index], offsets_[index + 1]);
  bool ok = true;
  const unsigned char* prior = nullptr;
  for (int y = 0; ok && y < frameHeight_; ++y) {
    unsigned char* row = buffer.data() + (y & 1) * stride;
    z.next_out = row;
    z.avail_out = uInt(1 + rowBytes);
    ok = reader.Fill() && pngrows::UnfilterRow(row, prior, rowBytes, channels_);
    if (ok) sink.Row(y, row + 1, channels_);
    prior = row + 1;
  }
  ok = ok && reader.RestIsEmpty();
  inflateEnd(&z);
  return ok;
}
