// Images come from the module's own resources through the process-wide
// cache, sized from their headers and decoded on first use.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effect/resources/TorvaImages.h"
#include "framework/graphics/IGraphicsOffscreen.h"
#include "framework/graphics/ImageResource.h"
#include "pix/PIX_DeferredPngBitmap.h"
#include "pix/PIX_PngReader.h"

namespace {

TEST(ImageLoading, ResourcesAreFoundByIdAndAreCached) {
  RegisterTorvaImages();
  IGraphicsOffscreen g(nullptr, 10, 10, 25);
  // The image is split evenly by the last argument: 22936 rows over 61 gives 376 rows per frame,
  // which FrameHeight reports.
  const IBitmapView first = g.LoadBitmapResource(kImageMic, kImageMicName, 61);
  ASSERT_NE(first.bitmap, nullptr);
  EXPECT_EQ(first.width, 475);
  EXPECT_EQ(first.height, 22936);
  EXPECT_EQ(first.FrameHeight(), 376);
  // Same id, another name: the image loaded first.
  const IBitmapView again = g.LoadBitmapResource(kImageMic, "resources/img/OTHER.PNG", 61);
  EXPECT_EQ(again.bitmap, first.bitmap);
  // Another editor of the process shares it too.
  IGraphicsOffscreen h(nullptr, 10, 10, 25);
  EXPECT_EQ(h.LoadBitmapResource(kImageMic, kImageMicName, 61).bitmap, first.bitmap);
}

TEST(ImageLoading, BadNamesAndMissingResourcesGiveNoBitmap) {
  RegisterTorvaImages();
  IGraphicsOffscreen g(nullptr, 10, 10, 25);
  // The extension's case does not matter (.Png loads), but the name must end in .png: no
  // extension, .bmp or a null name fails even for an id that exists, and an unknown id fails
  // whatever the name.
  struct Row {
    int id;
    const char* name;
    bool loads;
  } rows[] = {
      {kImageBypass, "resources/img/BYPASS.Png", true},
      {kImageBypass, "BYPASS", false},
      {kImageBypass, "resources/img/BYPASS.bmp", false},
      {kImageBypass, nullptr, false},
      {999, "missing.png", false},
  };
  // LoadImageData goes around the cache and the test deletes what it returns; delete on a null
  // pointer does nothing, so rows that fail need no check.
  for (const Row& r : rows) {
    PIX_IBitmap* b = g.LoadImageData(r.id, r.name);
    // A null name is printed as "(null)" because streaming a null char pointer is undefined.
    EXPECT_EQ(b != nullptr, r.loads) << (r.name ? r.name : "(null)");
    delete b;
  }
  // Through the cache a missing image is a view that draws nothing.
  const IBitmapView none = g.LoadBitmapResource(998, "missing.png", 3);
  EXPECT_EQ(none.bitmap, nullptr);
  EXPECT_EQ(none.FrameHeight(), 0);
  g.PrepareDrawSurface();
  // Drawing a view with no bitmap still reports success: the draw is skipped, not failed.
  EXPECT_TRUE(g.DrawBitmapFrame(none, IRect{0, 0, 10, 10}, 0, 0, nullptr));
}

TEST(DeferredPng, SizeFromTheHeaderPixelsOnFirstUse) {
  RegisterTorvaImages();
  ImageResourceData res;
  ASSERT_TRUE(FindImageResource(kImageBypass, &res));
  // FromPngData reads the header, so Width and Height are known here; the pixels come only when
  // PixelData is asked for below.
  std::unique_ptr<PIX_DeferredPngBitmap> lazy(
      PIX_DeferredPngBitmap::FromPngData(res.data, res.size));
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(lazy->Width(), 74);
  EXPECT_EQ(lazy->Height(), 48);
  std::unique_ptr<PIX_MemBitmap> direct(PIX_DecodePngMemory(res.data, res.size));
  ASSERT_NE(direct, nullptr);
  // Both bitmaps must lay out rows alike so one offset serves both; only 74 * 4 bytes of each row
  // are compared, leaving any padding out.
  ASSERT_EQ(lazy->RowSpan(), direct->RowSpan());
  ASSERT_NE(lazy->PixelData(), nullptr);
  for (int y = 0; y < 48; ++y) {
    const size_t row = static_cast<size_t>(y) * direct->RowSpan();
    ASSERT_EQ(std::memcmp(lazy->PixelData() + row, direct->PixelData() + row, 74 * 4), 0) << y;
  }
  // A bitmap sized from its header refuses a resize and keeps its width.
  EXPECT_FALSE(lazy->SetSize(1, 1));
  EXPECT_EQ(lazy->Width(), 74);
}

TEST(DeferredPng, DamagedStreamsFailCleanly) {
  RegisterTorvaImages();
  ImageResourceData res;
  ASSERT_TRUE(FindImageResource(kImageBypass, &res));
  const auto* bytes = static_cast<const unsigned char*>(res.data);

  // Header damage: refused at once.
  std::vector<unsigned char> badSig(bytes, bytes + res.size);
  badSig[1] = 'Q';
  EXPECT_EQ(PIX_DeferredPngBitmap::FromPngData(badSig.data(), res.size), nullptr);
  // Twenty bytes end before the header's height field, so the stream is refused as too short.
  EXPECT_EQ(PIX_DeferredPngBitmap::FromPngData(bytes, 20), nullptr);
  std::vector<unsigned char> huge(bytes, bytes + res.size);
  huge[16] = 0x7F;  // width near 2^31
  EXPECT_EQ(PIX_DeferredPngBitmap::FromPngData(huge.data(), res.size), nullptr);
  std::vector<unsigned char> zero(bytes, bytes + res.size);
  std::memset(&zero[20], 0, 4);  // height 0
  EXPECT_EQ(PIX_DeferredPngBitmap::FromPngData(zero.data(), res.size), nullptr);

  // A good header over truncated data: sized, but no pixels, and drawing it
  // draws nothing.
  std::vector<unsigned char> cut(bytes, bytes + res.size / 2);
  std::unique_ptr<PIX_DeferredPngBitmap> lazy(
      PIX_DeferredPngBitmap::FromPngData(cut.data(), static_cast<int>(cut.size())));
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(lazy->Width(), 74);
  EXPECT_EQ(lazy->PixelData(), nullptr);
  EXPECT_FALSE(lazy->EnsureDecoded());
}

}  // namespace
