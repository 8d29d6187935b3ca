/*
 * Builds PNG test inputs with libpng and predicts what a decoder should return for them. Encode
 * packs every row from Sample at the spec's depth and colour type, adds a palette and tRNS where
 * asked and writes the file into memory; ExpectedPixels recomputes the same samples, palette
 * entries and transparency key and scales them to 8-bit RGBA. Both rely on the same helpers, so
 * the file and its expected pixels follow one formula. FindChunk, Chunk and HeaderOnly work on raw
 * bytes to locate a chunk or assemble chunks with their CRC.
 */
#include "tests/pix/PngFixture.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace pngfixture {
namespace {

// The sample values of pixel (x, y) for a colour type and depth: varied
// enough that a swapped channel, row or pass shows.
int Sample(int x, int y, int channel, int bitDepth) {
  const int max = (1 << bitDepth) - 1;
  // The modulus 2^depth keeps each value within the depth: at depth 1 only 0 and 1, at depth 8
  // Sample(1, 0, 0, 8) is 37.
  return (x * 37 + y * 101 + channel * 59 + x * y * 13) % (max + 1);
}

// Up to 16 entries, as many as the depth can index.
int PaletteSize(int bitDepth) { return bitDepth >= 4 ? 16 : 1 << bitDepth; }

png_color PaletteEntry(int i) {
  // Each channel follows its own step, so entries differ in every channel.
  return png_color{png_byte(i * 16 + 3), png_byte(255 - i * 15), png_byte((i * 97) & 255)};
}

// tRNS for the palette leaves out the last entries: they stay opaque.
int PaletteAlphaCount(int bitDepth) { return PaletteSize(bitDepth) * 5 / 8; }
// Entry 0 becomes fully transparent; with 16 entries the first 10 get alphas 0 to 225.
png_byte PaletteAlpha(int i) { return png_byte(i * 25); }

// The colour keyed out by tRNS for gray and RGB images, at the image's depth.
int KeySample(int channel, int bitDepth) { return Sample(1, 0, channel, bitDepth); }

// A palette image stores one index sample per pixel, hence the default of 1.
int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // palette index
  }
}

int PaletteIndex(int x, int y, int bitDepth) {
  // The sample can exceed the palette (up to 255 at depth 8 against 16 entries), so it is reduced
  // to a valid index.
  return Sample(x, y, 0, bitDepth) % PaletteSize(bitDepth);
}

// Packs one row of samples at the image's depth, big-endian as PNG stores.
std::vector<png_byte> PackRow(const Spec& s, int y) {
  const int channels = Channels(s.colourType);
  const int bitsPerRow = s.width * channels * s.bitDepth;
  // Row bytes round up, e.g. three 1-bit gray pixels need one byte; zero-filled because sub-byte
  // samples are ORed in.
  std::vector<png_byte> row(std::size_t((bitsPerRow + 7) / 8), 0);
  int bit = 0;
  for (int x = 0; x < s.width; ++x) {
    for (int c = 0; c < channels; ++c) {
      const int v = s.colourType == PNG_COLOR_TYPE_PALETTE ? PaletteIndex(x, y, s.bitDepth)
                                                           : Sample(x, y, c, s.bitDepth);
      if (s.bitDepth == 16) {
        row[std::size_t(bit / 8)] = png_byte(v >> 8);
        row[std::size_t(bit / 8 + 1)] = png_byte(v & 255);
      } else if (s.bitDepth == 8) {
        row[std::size_t(bit / 8)] = png_byte(v);
      } else {
        // The first sample of a byte sits in its high bits: at depth 2 the sample starting at bit
        // 2 shifts left by 4.
        const int shift = 8 - s.bitDepth - bit % 8;
        row[std::size_t(bit / 8)] |= png_byte(v << shift);
      }
      bit += s.bitDepth;
    }
  }
  return row;
}

// Write callback: appends each block libpng emits to the vector given as the io pointer.
void Append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// An in-memory output has nothing to flush.
void NoFlush(png_structp) {}

int To8(int v, int bitDepth) {
  if (bitDepth == 16) return v >> 8;  // stripped to the high byte
  // Scales to 0..255, e.g. the depth-2 value 2 becomes 170.
  return v * 255 / ((1 << bitDepth) - 1);
}

std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // The mask 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is XORed in only then.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// libpng long-jumps here on an error: nothing in this frame has a destructor.
bool WriteAll(png_structp png, png_infop info, const Spec& s, png_bytep* rows,
              std::vector<std::uint8_t>* out) {
  // libpng's error path returns here with a nonzero value, making this call report failure.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, Append, NoFlush);
  png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bitDepth, s.colourType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
    // 16 entries suffice because PaletteSize never exceeds 16.
    png_color palette[16];
    for (int i = 0; i < PaletteSize(s.bitDepth); ++i) palette[i] = PaletteEntry(i);
    png_set_PLTE(png, info, palette, PaletteSize(s.bitDepth));
    if (s.transparency) {
      png_byte alpha[16];
      for (int i = 0; i < PaletteAlphaCount(s.bitDepth); ++i) alpha[i] = PaletteAlpha(i);
      png_set_tRNS(png, info, alpha, PaletteAlphaCount(s.bitDepth), nullptr);
    }
  } else if (s.transparency) {
    png_color_16 key = {};
    // Gray and red both take channel 0, matching the samples ExpectedPixels compares against the
    // key.
    key.gray = png_uint_16(KeySample(0, s.bitDepth));
    key.red = png_uint_16(KeySample(0, s.bitDepth));
    key.green = png_uint_16(KeySample(1, s.bitDepth));
    key.blue = png_uint_16(KeySample(2, s.bitDepth));
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  // libpng needs this order: header and chunks first, then the image rows, then the end.
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<std::uint8_t> Encode(const Spec& spec) {
  std::vector<std::uint8_t> out;
  std::vector<std::vector<png_byte>> rows;
  std::vector<png_bytep> pointers;
  for (int y = 0; y < spec.height; ++y) rows.push_back(PackRow(spec, y));
  // Row pointers are gathered in a second pass, after rows holds every row.
  for (auto& r : rows) pointers.push_back(r.data());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Short-circuit: WriteAll runs only when both libpng structures were created.
  const bool ok = png && info && WriteAll(png, info, spec, pointers.data(), &out);
  png_destroy_write_struct(&png, &info);
  // An empty vector tells the caller that encoding failed.
  if (!ok) out.clear();
  return out;
}

std::vector<Pixel32> ExpectedPixels(const Spec& s) {
  std::vector<Pixel32> px;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      int r, g, b, a = 255;
      const int d = s.bitDepth;
      switch (s.colourType) {
        case PNG_COLOR_TYPE_PALETTE: {
          const int i = PaletteIndex(x, y, d);
          const png_color e = PaletteEntry(i);
          r = e.red, g = e.green, b = e.blue;
          if (s.transparency && i < PaletteAlphaCount(d)) a = PaletteAlpha(i);
          break;
        }
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
          const int v = Sample(x, y, 0, d);
          r = g = b = To8(v, d);
          if (s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) a = To8(Sample(x, y, 1, d), d);
          // The key is compared with the raw sample before scaling, as tRNS stores it at the
          // image's depth.
          if (s.transparency && v == KeySample(0, d)) a = 0;
          break;
        }
        default: {
          const int sr = Sample(x, y, 0, d), sg = Sample(x, y, 1, d), sb = Sample(x, y, 2, d);
          r = To8(sr, d), g = To8(sg, d), b = To8(sb, d);
          if (s.colourType == PNG_COLOR_TYPE_RGB_ALPHA) a = To8(Sample(x, y, 3, d), d);
          if (s.transparency && sr == KeySample(0, d) && sg == KeySample(1, d) &&
              sb == KeySample(2, d))
            a = 0;
          break;
        }
      }
      px.push_back(PIX_MakePixel(r, g, b, a));
    }
  }
  return px;
}

std::size_t FindChunk(const std::vector<std::uint8_t>& png, const char* type) {
  // Chunks begin after the 8-byte signature; each takes 4 length bytes, 4 type bytes, its data and
  // a 4-byte CRC, hence the step of 12 + length.
  std::size_t at = 8;
  while (at + 8 <= png.size()) {
    const std::uint32_t length = std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 |
                                 std::uint32_t(png[at + 2]) << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
    at += 12 + length;
  }
  // std::string::npos marks that no chunk of this type was found.
  return std::string::npos;
}

std::vector<std::uint8_t> Chunk(const char* type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  PutBigEndian(out, std::uint32_t(data.size()));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers type and data but not the length, so it starts 4 bytes in and spans size + 4
  // bytes.
  PutBigEndian(out, Crc(out.data() + 4, data.size() + 4));
  return out;
}

// Signature, an IHDR for an 8-bit RGBA image of the given size and the start
// of an IDAT: enough for the decoder to read the header and size its bitmap.
std::vector<std::uint8_t> HeaderOnly(std::uint32_t width, std::uint32_t height) {
  // The standard eight-byte PNG signature.
  std::vector<std::uint8_t> out = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> ihdr;
  PutBigEndian(ihdr, width);
  PutBigEndian(ihdr, height);
  // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods 0.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  const auto a = Chunk("IHDR", ihdr);
  const auto b = Chunk("IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00});
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

}  // namespace pngfixture
