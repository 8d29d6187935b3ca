#include "tools/torva-snapshot/PngWriter.h"

#include <png.h>

#include <cstring>

#include "pix/PIX_IBitmap.h"
#include "tools/common/ToolError.h"

void WritePngFile(const std::string& path, const PIX_IBitmap& bitmap) {
  if (!bitmap.PixelData() || bitmap.Width() <= 0 || bitmap.Height() <= 0) {
    throw RenderFailure("nothing was drawn");
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.Width());
  image.height = static_cast<png_uint_32>(bitmap.Height());
  // Pixel32 is B, G, R, A in memory with straight alpha: libpng's BGRA.
  image.format = PNG_FORMAT_BGRA;
  // libpng counts the stride in components (4 per pixel), not bytes.
  const png_int_32 components = bitmap.RowSpan() * 4;
  const png_int_32 stride = bitmap.IsBottomUp() ? -components : components;
  if (!png_image_write_to_file(&image, path.c_str(), 0, bitmap.PixelData(), stride, nullptr)) {
    const std::string reason = image.message;
    png_image_free(&image);
    throw RenderFailure("cannot write " + path + ": " + reason);
  }
}
