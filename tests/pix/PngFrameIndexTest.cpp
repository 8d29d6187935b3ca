// Filmstrip PNGs whose frames inflate one at a time: the frame index chunk,
// frame-by-frame decoding through PIX_DeferredPngBitmap, and every way a
// damaged or lying index falls back to the whole-image decode (or to no
// pixels, when the data itself is damaged).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "pix/PIX_DeferredPngBitmap.h"
#include "pix/PIX_PngFrameIndex.h"
#include "pix/PIX_PngReader.h"
#include "tests/pix/PngFixture.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr int kWidth = 13;
constexpr int kFrameHeight = 6;
constexpr int kFrames = 5;

void Put32(Bytes& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

// With margins, frame 2 is wholly transparent black, and every other frame f
// only inside the rectangle (2 + f, 1) - (10, 5) of its own coordinates.
bool InMargin(int x, int y) {
  const int f = y / kFrameHeight, r = y % kFrameHeight;
  return f == 2 || x < 2 + f || x >= 10 || r == 0 || r == 5;
}

// RGBA, different in every frame and row, with alpha.
std::uint8_t Channel(int x, int y, int c, bool margins = false) {
  if (margins && InMargin(x, y)) return 0;
  return std::uint8_t(x * 37 + y * 11 + c * 71 + (x * y) % 7);
}

Pixel32 ExpectedAt(int x, int y, int channels, bool margins = false) {
  return PIX_MakePixel(Channel(x, y, 0, margins), Channel(x, y, 1, margins),
                       Channel(x, y, 2, margins), channels == 4 ? Channel(x, y, 3, margins) : 255);
}

struct StripOptions {
  int firstRowFilter = 1;  // of every frame; rows after it cycle through 0..4
  bool indexAfterData = false;
  std::function<void(Bytes& index)> editIndex;  // before the checksum
  int channels = 4;                             // RGBA, or 3 for RGB
  bool margins = false;                         // transparent black around each frame
};

std::uint8_t Predict(int filter, int a, int b, int c) {
  switch (filter) {
    case 1: return std::uint8_t(a);
    case 2: return std::uint8_t(b);
    case 3: return std::uint8_t((a + b) >> 1);
    case 4: {
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      return std::uint8_t((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
    }
    default: return 0;
  }
}

// The layout the artwork generator writes: one fully flushed deflate
// segment and one data chunk per frame, the index before the data.
Bytes EncodeStrip(const StripOptions& options = {}) {
  const int bpp = options.channels;
  const int rowBytes = kWidth * bpp;
  Bytes ihdr;
  Put32(ihdr, kWidth);
  Put32(ihdr, kFrameHeight * kFrames);
  ihdr.insert(ihdr.end(), {8, std::uint8_t(bpp == 4 ? 6 : 2), 0, 0, 0});

  z_stream z = {};
  deflateInit(&z, 9);
  std::vector<Bytes> segments;
  std::vector<std::uint32_t> offsets;
  std::uint32_t at = 0;
  for (int f = 0; f < kFrames; ++f) {
    Bytes filtered;
    for (int r = 0; r < kFrameHeight; ++r) {
      const int y = f * kFrameHeight + r;
      const int filter = r == 0 ? options.firstRowFilter : r % 5;
      filtered.push_back(std::uint8_t(filter));
      for (int i = 0; i < rowBytes; ++i) {
        const int x = i / bpp, c = i % bpp;
        const bool m = options.margins;
        const int a = i >= bpp ? Channel(x - 1, y, c, m) : 0;
        const int b = y > 0 ? Channel(x, y - 1, c, m) : 0;
        const int cc = (i >= bpp && y > 0) ? Channel(x - 1, y - 1, c, m) : 0;
        filtered.push_back(std::uint8_t(Channel(x, y, c, m) - Predict(filter, a, b, cc)));
      }
    }
    Bytes out(deflateBound(&z, filtered.size()) + 64);
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, f == kFrames - 1 ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(out.size() - z.avail_out);
    offsets.push_back(f == 0 ? 2 : at);
    at += std::uint32_t(out.size());
    segments.push_back(out);
  }
  deflateEnd(&z);

  Bytes index;
  Put32(index, kFrames);
  Put32(index, kFrameHeight);
  for (std::uint32_t o : offsets) Put32(index, o);
  if (options.editIndex) options.editIndex(index);

  Bytes png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  auto append = [&png](const Bytes& b) { png.insert(png.end(), b.begin(), b.end()); };
  append(pngfixture::Chunk("IHDR", ihdr));
  if (!options.indexAfterData) append(pngfixture::Chunk("frIX", index));
  for (const Bytes& s : segments) append(pngfixture::Chunk("IDAT", s));
  if (options.indexAfterData) append(pngfixture::Chunk("frIX", index));
  append(pngfixture::Chunk("IEND", {}));
  return png;
}

void ExpectFrame(const Pixel32* rows, int span, int frame, int channels = 4) {
  ASSERT_NE(rows, nullptr);
  for (int r = 0; r < kFrameHeight; ++r)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(rows[r * span + x], ExpectedAt(x, frame * kFrameHeight + r, channels))
          << "frame " << frame << " at " << x << "," << r;
}

constexpr long long kFrameBytes = 16LL * kFrameHeight * 4;  // rows padded to 16 pixels
constexpr long long kWholeBytes = kFrameBytes * kFrames;

TEST(PngFrameIndex, EveryReaderSeesOneOrdinaryImage) {
  const Bytes png = EncodeStrip();
  std::unique_ptr<PIX_MemBitmap> whole(PIX_DecodePngMemory(png.data(), int(png.size())));
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->Height(), kFrameHeight * kFrames);
  for (int f = 0; f < kFrames; ++f)
    ExpectFrame(whole->PixelData() + f * kFrameHeight * whole->RowSpan(), whole->RowSpan(), f);
}

// Every filter on every row after a frame's first, on RGB and RGBA strips:
// a frame decoded alone equals the same rows of the whole-image decode.
TEST(PngFrameIndex, EveryFilterUndoneAloneAsInTheWhole) {
  for (int channels : {3, 4}) {
    StripOptions options;
    options.channels = channels;
    const Bytes png = EncodeStrip(options);
    std::unique_ptr<PIX_MemBitmap> whole(PIX_DecodePngMemory(png.data(), int(png.size())));
    ASSERT_NE(whole, nullptr);
    std::unique_ptr<PIX_DeferredPngBitmap> strip(
        PIX_DeferredPngBitmap::FromPngData(png.data(), int(png.size())));
    ASSERT_TRUE(strip && strip->HasFrameIndex()) << channels << " channels";
    for (int f = 0; f < kFrames; ++f) {
      ExpectFrame(whole->PixelData() + f * kFrameHeight * whole->RowSpan(), whole->RowSpan(), f,
                  channels);
      ExpectFrame(strip->FrameData(f, kFrames), strip->RowSpan(), f, channels);
    }
    EXPECT_EQ(strip->DecodedBytes(), kWholeBytes) << "every frame decoded alone";
  }
}

// A frame's part leaves out only transparent black: its rectangle is the
// tightest around everything else, the frame outside it is all 0, a wholly
// transparent frame has none, and only the parts are held.
TEST(PngFrameIndex, FramePartsKeepAllButTransparentBlack) {
  StripOptions options;
  options.margins = true;
  const Bytes png = EncodeStrip(options);
  std::unique_ptr<PIX_DeferredPngBitmap> strip(
      PIX_DeferredPngBitmap::FromPngData(png.data(), int(png.size())));
  ASSERT_TRUE(strip && strip->HasFrameIndex());
  long long held = 0;
  for (int f = 0; f < kFrames; ++f) {
    SCOPED_TRACE(f);
    PIX_FramePart part;
    ASSERT_TRUE(strip->FramePart(f, kFrames, &part));
    const PIX_Rect& b = part.box;
    if (f == 2) {
      EXPECT_TRUE(b.left == 0 && b.top == 0 && b.right == 0 && b.bottom == 0);
      continue;
    }
    EXPECT_TRUE(b.left == 2 + f && b.top == 1 && b.right == 10 && b.bottom == 5)
        << b.left << "," << b.top << " " << b.right << "," << b.bottom;
    for (int r = 0; r < kFrameHeight; ++r) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = x >= b.left && x < b.right && r >= b.top && r < b.bottom;
        const Pixel32 got = inside ? part.first[(r - b.top) * part.span + (x - b.left)] : 0;
        ASSERT_EQ(got, ExpectedAt(x, f * kFrameHeight + r, 4, true)) << x << "," << r;
      }
    }
    held += ((b.right - b.left + 3) & ~3) * (b.bottom - b.top) * 4;
    PIX_FramePart again;
    ASSERT_TRUE(strip->FramePart(f, kFrames, &again));
    EXPECT_EQ(again.first, part.first) << "a part is decoded once and kept";
  }
  EXPECT_EQ(strip->DecodedBytes(), held);
  // The whole frame is still there to be had, margins and all.
  for (int r = 0; r < kFrameHeight; ++r)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(strip->FrameData(3, kFrames)[r * strip->RowSpan() + x],
                ExpectedAt(x, 3 * kFrameHeight + r, 4, true));
}

TEST(PngFrameIndex, FramesDecodeAloneAndStay) {
  const Bytes png = EncodeStrip();
  std::unique_ptr<PIX_DeferredPngBitmap> strip(
      PIX_DeferredPngBitmap::FromPngData(png.data(), int(png.size())));
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(strip->HasFrameIndex());
  EXPECT_EQ(strip->DecodedBytes(), 0);
  // Out of order, and one frame twice: each costs its own rows once.
  for (int f : {3, 0, 4, 3}) {
    const Pixel32* rows = strip->FrameData(f, kFrames);
    ExpectFrame(rows, strip->RowSpan(), f);
    EXPECT_EQ(strip->FrameData(f, kFrames), rows) << "a frame is decoded once and kept";
  }
  EXPECT_EQ(strip->DecodedBytes(), 3 * kFrameBytes);
  // Another split of the rows than the index's is served from the whole.
  ASSERT_NE(strip->FrameData(0, 1), nullptr);
  EXPECT_EQ(strip->DecodedBytes(), 3 * kFrameBytes + kWholeBytes);
  ExpectFrame(strip->FrameData(2, kFrames), strip->RowSpan(), 2);
  EXPECT_EQ(strip->FrameData(kFrames, kFrames), nullptr);
  EXPECT_EQ(strip->FrameData(-1, kFrames), nullptr);
}

struct BadIndex {
  const char* name;
  StripOptions options;
  bool indexAccepted;  // parses, and only decoding a frame finds the fault
};

void PrintTo(const BadIndex& c, std::ostream* os) { *os << c.name; }

void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (24 - 8 * i));
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
         std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

class DamagedIndex : public ::testing::TestWithParam<BadIndex> {};

// Whatever the index says, every frame comes out right: a fault found while
// parsing drops the index, one found while inflating a frame switches the
// bitmap to the whole-image decode.
TEST_P(DamagedIndex, FramesStillComeOutRight) {
  const BadIndex& c = GetParam();
  const Bytes png = EncodeStrip(c.options);
  PIX_PngFrameIndex index;
  EXPECT_EQ(index.Parse(png.data(), int(png.size())), c.indexAccepted);
  std::unique_ptr<PIX_DeferredPngBitmap> strip(
      PIX_DeferredPngBitmap::FromPngData(png.data(), int(png.size())));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->HasFrameIndex(), c.indexAccepted);
  for (int f = kFrames - 1; f >= 0; --f)
    ExpectFrame(strip->FrameData(f, kFrames), strip->RowSpan(), f);
  EXPECT_EQ(strip->DecodedBytes() >= kWholeBytes, true) << "fell back to the whole image";
}

const BadIndex kBadIndexes[] = {
    {"count disagrees with the height",
     {1, false, [](Bytes& b) { Set32(b, 0, kFrames - 1), b.resize(b.size() - 4); }},
     false},
    {"rows per frame disagree with the height", {1, false, [](Bytes& b) { Set32(b, 4, 5); }}, false},
    {"zero frames", {1, false, [](Bytes& b) { Set32(b, 0, 0), b.resize(8); }}, false},
    {"offsets out of order",
     {1, false,
      [](Bytes& b) {
        const std::uint32_t a = Get32(b, 12), c = Get32(b, 16);
        Set32(b, 12, c), Set32(b, 16, a);
      }},
     false},
    {"offset past the data", {1, false, [](Bytes& b) { Set32(b, 24, 0x7FFFFFF0u); }}, false},
    {"offset inside the stream header", {1, false, [](Bytes& b) { Set32(b, 8, 0); }}, false},
    {"length not a whole number of entries", {1, false, [](Bytes& b) { b.push_back(0); }}, false},
    {"index after the image data", {1, true, nullptr}, false},
    {"offset in the middle of a segment",
     {1, false, [](Bytes& b) { Set32(b, 16, Get32(b, 16) + 3); }},
     true},
    {"frame's first row reads the row above", {2, false, nullptr}, true},
    {"frame's first row uses Paeth", {4, false, nullptr}, true},
};

INSTANTIATE_TEST_SUITE_P(PngFrameIndex, DamagedIndex, ::testing::ValuesIn(kBadIndexes));

// Damage the index does not cover: a flipped byte in a frame's data fails
// that frame's checksum, and the whole-image decode then fails too.
TEST(PngFrameIndex, DamagedImageDataDrawsNothing) {
  Bytes png = EncodeStrip();
  const std::size_t data = pngfixture::FindChunk(png, "IDAT");
  ASSERT_NE(data, std::string::npos);
  png[data + 8 + 3] ^= 0x55;
  std::unique_ptr<PIX_DeferredPngBitmap> strip(
      PIX_DeferredPngBitmap::FromPngData(png.data(), int(png.size())));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->FrameData(0, kFrames), nullptr);
  EXPECT_EQ(strip->FrameData(3, kFrames), nullptr);
}

// The index's own checksum and the size-claim bound: a segment too short to
// inflate to its frame at deflate's best ratio is refused with the index.
TEST(PngFrameIndex, ChecksumAndSizeClaims) {
  Bytes png = EncodeStrip();
  const std::size_t at = pngfixture::FindChunk(png, "frIX");
  ASSERT_NE(at, std::string::npos);
  Bytes bad = png;
  bad[at + 8 + 9] ^= 1;  // an offset byte; the checksum no longer fits
  PIX_PngFrameIndex index;
  EXPECT_FALSE(index.Parse(bad.data(), int(bad.size())));
  EXPECT_TRUE(index.Parse(png.data(), int(png.size())));
  EXPECT_EQ(index.Frames(), kFrames);
  EXPECT_EQ(index.FrameHeight(), kFrameHeight);

  // A huge frame claimed by the header but carried by a few bytes.
  Bytes ihdr;
  Put32(ihdr, 60000);
  Put32(ihdr, 60000);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Bytes idx;
  Put32(idx, 2);
  Put32(idx, 30000);
  Put32(idx, 2);
  Put32(idx, 40);
  Bytes data(80, 0);
  data[0] = 0x78, data[1] = 0x9C;
  Bytes claim = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes& c : {pngfixture::Chunk("IHDR", ihdr), pngfixture::Chunk("frIX", idx),
                         pngfixture::Chunk("IDAT", data), pngfixture::Chunk("IEND", {})})
    claim.insert(claim.end(), c.begin(), c.end());
  EXPECT_FALSE(index.Parse(claim.data(), int(claim.size())));
  EXPECT_FALSE(index.Parse(nullptr, 100));
  EXPECT_FALSE(index.Parse(png.data(), 20));
}

}  // namespace
