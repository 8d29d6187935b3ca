#include "pix/PIX_PngFrameIndex.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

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

// Undoes the row filters in place. `prior` is null for a frame's first row,
// which may then only use None or Sub.
bool Unfilter(unsigned char* row, const unsigned char* prior, int rowBytes, int bpp) {
  const int filter = row[0];
  unsigned char* x = row + 1;
  switch (filter) {
    case 0: return true;
    case 1:
      for (int i = bpp; i < rowBytes; ++i) x[i] = static_cast<unsigned char>(x[i] + x[i - bpp]);
      return true;
    case 2:
      if (!prior) return false;
      for (int i = 0; i < rowBytes; ++i) x[i] = static_cast<unsigned char>(x[i] + prior[i]);
      return true;
    case 3:
      if (!prior) return false;
      for (int i = 0; i < rowBytes; ++i) {
        const int left = i >= bpp ? x[i - bpp] : 0;
        x[i] = static_cast<unsigned char>(x[i] + ((left + prior[i]) >> 1));
      }
      return true;
    case 4:
      if (!prior) return false;
      for (int i = 0; i < rowBytes; ++i) {
        const int a = i >= bpp ? x[i - bpp] : 0;
        const int b = prior[i];
        const int c = i >= bpp ? prior[i - bpp] : 0;
        const int p = a + b - c;
        const int pa = p > a ? p - a : a - p;
        const int pb = p > b ? p - b : b - p;
        const int pc = p > c ? p - c : c - p;
        const int predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        x[i] = static_cast<unsigned char>(x[i] + predicted);
      }
      return true;
    default: return false;
  }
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

bool PIX_PngFrameIndex::DecodeFrame(int index, Pixel32* rows, int span) const {
  if (index < 0 || index >= frames_ || !rows || span < width_) return false;
  const int rowBytes = width_ * channels_;
  const std::size_t expected = std::size_t(frameHeight_) * (1 + std::size_t(rowBytes));
  // One byte more than a frame holds: a segment inflating past its frame is
  // damage, not data to ignore.
  std::vector<unsigned char> raw(expected + 1);

  z_stream z = {};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_out = raw.data();
  z.avail_out = uInt(raw.size());
  const std::uint64_t begin = offsets_[index], end = offsets_[index + 1];
  // The first data chunk holding the segment's start.
  std::size_t c =
      std::upper_bound(chunks_.begin(), chunks_.end(), begin,
                       [](std::uint64_t v, const DataChunk& k) { return v < k.streamOffset; }) -
      chunks_.begin() - 1;
  bool ok = true, finished = false;
  for (std::uint64_t at = begin; ok && !finished && at < end && c < chunks_.size(); ++c) {
    const DataChunk& k = chunks_[c];
    if (!ChecksumMatches(k.typeAndData, k.length)) {
      ok = false;
      break;
    }
    const std::uint64_t from = at - k.streamOffset;
    const std::uint64_t to = std::min<std::uint64_t>(k.length, end - k.streamOffset);
    z.next_in = const_cast<unsigned char*>(k.bytes + from);
    z.avail_in = uInt(to - from);
    while (z.avail_in > 0) {
      const int r = inflate(&z, Z_NO_FLUSH);
      if (r == Z_STREAM_END) {
        finished = true;
        break;
      }
      if (r != Z_OK) {
        ok = false;
        break;
      }
      if (z.avail_out == 0) break;  // more than a frame: damage
    }
    at = k.streamOffset + to;
  }
  const std::size_t produced = raw.size() - z.avail_out;
  inflateEnd(&z);
  if (!ok || produced != expected) return false;

  const unsigned char* prior = nullptr;
  for (int y = 0; y < frameHeight_; ++y) {
    unsigned char* row = raw.data() + std::size_t(y) * (1 + rowBytes);
    if (!Unfilter(row, prior, rowBytes, channels_)) return false;
    prior = row + 1;
  }
  for (int y = 0; y < frameHeight_; ++y) {
    const unsigned char* s = raw.data() + std::size_t(y) * (1 + rowBytes) + 1;
    Pixel32* d = rows + std::ptrdiff_t(y) * span;
    if (channels_ == 4) {
      for (int x = 0; x < width_; ++x, s += 4) d[x] = PIX_MakePixel(s[0], s[1], s[2], s[3]);
    } else {
      for (int x = 0; x < width_; ++x, s += 3) d[x] = PIX_MakePixel(s[0], s[1], s[2], 255);
    }
  }
  return true;
}
