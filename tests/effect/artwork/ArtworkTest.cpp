// The editor's six committed images, decoded with the product's own PNG
// reader: sizes and frame counts, frames that change, what each control's
// frames show (microphone position, knob pointer angle, logo colour), the
// background's panel and grille, and straight alpha that composites without
// a fringe through the product's own alpha blit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "pix/PIX_BlendBlit.h"
#include "pix/PIX_DeferredPngBitmap.h"
#include "pix/PIX_MemBitmap.h"
#include "pix/PIX_PngReader.h"
#include "tests/common/BuildMachinePath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ImageSpec {
  const char* name;
  int width;
  int frameHeight;
  int frames;
  int x, y;  // where the editor draws it
};

const ImageSpec kBackground = {"BG", 702, 436, 1, 0, 0};
const ImageSpec kLogo = {"BYPASS", 74, 24, 2, 24, 12};
const ImageSpec kMic = {"MIC", 475, 376, 61, 182, 0};
const ImageSpec kKnobs[] = {
    {"SIZE", 75, 75, 61, 25, 77},
    {"CHA", 75, 74, 61, 25, 181},
    {"OUT", 76, 74, 61, 25, 285},
};

void PrintTo(const ImageSpec& spec, std::ostream* os) { *os << spec.name; }

struct Rgba {
  int r, g, b, a;
};

// Decoded once per test program: the microphone strip alone is 43 MB.
const PIX_IBitmap& Image(const ImageSpec& spec) {
  static std::map<std::string, std::unique_ptr<PIX_IBitmap>> cache;
  std::unique_ptr<PIX_IBitmap>& slot = cache[spec.name];
  if (!slot) {
    const std::string path = BuildMachinePath(std::string(TORVA_SOURCE_DIR) +
                                              "/effect/resources/img/" + spec.name + ".png");
    slot.reset(PIX_DecodePngFile(path.c_str(), nullptr));
    if (!slot) slot = std::make_unique<PIX_MemBitmap>();  // 0 x 0: every size check fails
  }
  return *slot;
}

Rgba At(const PIX_IBitmap& b, int x, int y) {
  const Pixel32 p = b.PixelData()[std::ptrdiff_t(y) * b.RowSpan() + x];
  return {PIX_ChannelOf(p, PIX_Red), PIX_ChannelOf(p, PIX_Green), PIX_ChannelOf(p, PIX_Blue),
          PIX_ChannelOf(p, PIX_Alpha)};
}

// The pixel (x, y) of frame f of a strip whose frames are stacked downwards.
Rgba FrameAt(const ImageSpec& spec, int f, int x, int y) {
  return At(Image(spec), x, f * spec.frameHeight + y);
}

double Luma(const Rgba& p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; }

bool Loaded(const ImageSpec& spec) { return Image(spec).Width() > 0; }

// ------------------------------------------------------------ sizes, frames

class ArtworkImages : public ::testing::TestWithParam<ImageSpec> {};

TEST_P(ArtworkImages, SizeAndFrameCount) {
  const ImageSpec& spec = GetParam();
  const PIX_IBitmap& b = Image(spec);
  ASSERT_TRUE(Loaded(spec)) << spec.name << ".png does not decode";
  EXPECT_EQ(b.Width(), spec.width);
  EXPECT_EQ(b.Height(), spec.frameHeight * spec.frames);
}

INSTANTIATE_TEST_SUITE_P(All, ArtworkImages,
                         ::testing::Values(kBackground, kLogo, kMic, kKnobs[0], kKnobs[1],
                                           kKnobs[2]),
                         [](const auto& info) { return std::string(info.param.name); });

class ArtworkStrips : public ::testing::TestWithParam<ImageSpec> {};

TEST_P(ArtworkStrips, EveryFrameDiffersFromItsNeighbours) {
  const ImageSpec& spec = GetParam();
  ASSERT_TRUE(Loaded(spec));
  for (int f = 1; f < spec.frames; ++f) {
    int changed = 0;
    for (int y = 0; y < spec.frameHeight; ++y)
      for (int x = 0; x < spec.width; ++x) {
        const Rgba a = FrameAt(spec, f - 1, x, y), b = FrameAt(spec, f, x, y);
        if (std::abs(a.a - b.a) > 8 || std::abs(Luma(a) - Luma(b)) > 8) ++changed;
      }
    // A visible change, not a stray pixel or two.
    EXPECT_GE(changed, 12) << spec.name << " frames " << f - 1 << " and " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(All, ArtworkStrips,
                         ::testing::Values(kLogo, kMic, kKnobs[0], kKnobs[1], kKnobs[2]),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ microphone

// The soft shadow thrown to the right pulls the alpha centroid that far
// right of the microphone's axis.
constexpr double kShadowBias = 2.9;

TEST(ArtworkMic, HangsFromTheTopEdgeAndMovesLeftToRightInEqualSteps) {
  ASSERT_TRUE(Loaded(kMic));
  std::vector<double> centre;
  for (int f = 0; f < kMic.frames; ++f) {
    double sum = 0, sumX = 0;
    int topOpaque = 0, bottomAlpha = 0;
    for (int y = 0; y < kMic.frameHeight; ++y)
      for (int x = 0; x < kMic.width; ++x) {
        const int a = FrameAt(kMic, f, x, y).a;
        sum += a;
        sumX += a * (x + 0.5);
        if (y == 0 && a == 255) ++topOpaque;
        if (y == kMic.frameHeight - 1) bottomAlpha += a;
      }
    ASSERT_GT(sum, 0) << "frame " << f << " is empty";
    centre.push_back(sumX / sum);
    EXPECT_GE(topOpaque, 3) << "frame " << f << ": nothing holds it at the top edge";
    EXPECT_EQ(bottomAlpha, 0) << "frame " << f << ": it should hang free of the bottom";
  }
  // Frame 0 hangs over the speaker's centre (editor x 372); the drag that
  // sweeps the value is 237.5 pixels, and so is the head's travel, so it
  // stays under the pointer.
  EXPECT_NEAR(centre.front() + kMic.x, 372.0 + kShadowBias, 1.5);
  EXPECT_NEAR(centre.back() - centre.front(), 237.5, 2.0);
  const double step = (centre.back() - centre.front()) / (kMic.frames - 1);
  for (int f = 1; f < kMic.frames; ++f) {
    EXPECT_GT(centre[f], centre[f - 1]) << "frame " << f;
    EXPECT_NEAR(centre[f] - centre[f - 1], step, 0.35 * step) << "frame " << f;
  }
}

// ------------------------------------------------------------ knobs

// The pointer's angle in degrees clockwise from straight up. The highlights
// stay put while the knob turns, and any one pixel shows the pointer in only
// a few frames, so the median over all frames is the knob without its
// pointer; what differs from it in a frame on the knob's face (inside half
// the well's radius, clear of the knurled rim) is the pointer, whose
// weighted direction from the centre is the angle.
std::vector<double> PointerAngles(const ImageSpec& spec) {
  const int w = spec.width, h = spec.frameHeight;
  std::vector<double> median(std::size_t(w * h));
  std::vector<double> column(std::size_t(spec.frames));
  double cx = 0, cy = 0, mass = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      for (int f = 0; f < spec.frames; ++f) {
        const Rgba p = FrameAt(spec, f, x, y);
        column[std::size_t(f)] = Luma(p);
        cx += p.a * (x + 0.5);
        cy += p.a * (y + 0.5);
        mass += p.a;
      }
      std::nth_element(column.begin(), column.begin() + spec.frames / 2, column.end());
      median[std::size_t(y * w + x)] = column[std::size_t(spec.frames / 2)];
    }
  cx /= mass;
  cy /= mass;
  const double radius = std::sqrt(mass / spec.frames / 255.0 / kPi);
  std::vector<double> angles;
  for (int f = 0; f < spec.frames; ++f) {
    double vx = 0, vy = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgba p = FrameAt(spec, f, x, y);
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const double r = std::hypot(dx, dy);
        if (p.a < 255 || r < 0.12 * radius || r > 0.48 * radius) continue;
        const double d = std::abs(Luma(p) - median[std::size_t(y * w + x)]);
        vx += d * dx / r;
        vy += d * dy / r;
      }
    angles.push_back(std::atan2(vx, -vy) * 180.0 / kPi);
  }
  return angles;
}

class ArtworkKnob : public ::testing::TestWithParam<ImageSpec> {};

TEST_P(ArtworkKnob, PointerTurnsFromLowerLeftThroughUpToLowerRightInEqualSteps) {
  const ImageSpec& spec = GetParam();
  ASSERT_TRUE(Loaded(spec));
  const std::vector<double> angle = PointerAngles(spec);
  EXPECT_NEAR(angle[0], -135.0, 6.0);
  EXPECT_NEAR(angle[30], 0.0, 3.0);
  EXPECT_NEAR(angle[60], 135.0, 6.0);
  for (int f = 1; f < spec.frames; ++f) {
    EXPECT_GT(angle[f], angle[f - 1]) << "frame " << f;
    EXPECT_NEAR(angle[f] - angle[f - 1], 4.5, 2.0) << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(All, ArtworkKnob, ::testing::ValuesIn(kKnobs),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ logo

struct HueSat {
  double hue;  // degrees, 0 red
  double saturation;
  double value;
};

HueSat ToHsv(const Rgba& p) {
  const double r = p.r / 255.0, g = p.g / 255.0, b = p.b / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), c = mx - mn;
  double hue = 0;
  if (c > 0) {
    if (mx == r) hue = 60.0 * std::fmod((g - b) / c + 6.0, 6.0);
    else if (mx == g) hue = 60.0 * ((b - r) / c + 2.0);
    else hue = 60.0 * ((r - g) / c + 4.0);
  }
  return {hue, mx > 0 ? c / mx : 0.0, mx};
}

TEST(ArtworkLogo, WhiteWhenBypassedRedWhenActive) {
  ASSERT_TRUE(Loaded(kLogo));
  for (int f = 0; f < 2; ++f) {
    int count = 0;
    double sat = 0, val = 0, hueOffRed = 0;
    for (int y = 0; y < kLogo.frameHeight; ++y)
      for (int x = 0; x < kLogo.width; ++x) {
        const Rgba p = FrameAt(kLogo, f, x, y);
        if (p.a < 250) continue;
        const HueSat hs = ToHsv(p);
        ++count;
        sat += hs.saturation;
        val += hs.value;
        hueOffRed += std::min(hs.hue, 360.0 - hs.hue);
      }
    ASSERT_GE(count, 150) << "frame " << f << ": too little lettering";
    sat /= count;
    val /= count;
    hueOffRed /= count;
    if (f == 0) {
      EXPECT_LT(sat, 0.12) << "frame 0 should be white";
      EXPECT_GT(val, 0.8) << "frame 0 should be white";
    } else {
      EXPECT_GT(sat, 0.5) << "frame 1 should be red";
      EXPECT_GT(val, 0.6) << "frame 1 should be red";
      EXPECT_LT(hueOffRed, 15.0) << "frame 1 should be red";
    }
  }
  // Around the lettering the logo is transparent: the panel shows through.
  for (int f = 0; f < 2; ++f) {
    EXPECT_EQ(FrameAt(kLogo, f, 0, 0).a, 0);
    EXPECT_EQ(FrameAt(kLogo, f, kLogo.width - 1, kLogo.frameHeight - 1).a, 0);
  }
}

// ------------------------------------------------------------ background

// Mean absolute difference of horizontally and vertically adjacent pixels'
// luma over a rectangle: what the eye reads as texture.
double LocalContrast(const PIX_IBitmap& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double l = Luma(At(b, x, y));
      sum += std::abs(l - Luma(At(b, x + 1, y))) + std::abs(l - Luma(At(b, x, y + 1)));
      n += 2;
    }
  return sum / n;
}

double MeanLuma(const PIX_IBitmap& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) sum += Luma(At(b, x, y));
  return sum / ((x1 - x0) * (y1 - y0));
}

TEST(ArtworkBackground, OpaqueDarkPanelAndTexturedGrille) {
  ASSERT_TRUE(Loaded(kBackground));
  const PIX_IBitmap& bg = Image(kBackground);
  for (int y = 0; y < bg.Height(); ++y)
    for (int x = 0; x < bg.Width(); ++x) ASSERT_EQ(At(bg, x, y).a, 255) << x << "," << y;
  EXPECT_LT(MeanLuma(bg, 0, 0, 118, 436), 50.0) << "the left panel should be dark";
  // A grille is a fine pattern everywhere, in each quarter of the area.
  for (int qx = 0; qx < 2; ++qx)
    for (int qy = 0; qy < 2; ++qy) {
      const int x0 = 140 + qx * 270, y0 = 20 + qy * 200;
      EXPECT_GT(LocalContrast(bg, x0, y0, x0 + 260, y0 + 190), 5.0) << "quarter " << qx << qy;
    }
  // Where the panel has no labels it is smooth next to the grille.
  EXPECT_LT(LocalContrast(bg, 4, 375, 118, 400), 3.0);
}

// ------------------------------------------------------------ compositing

struct FringeStats {
  int edgePixels = 0;
  double meanError = 0;  // luma of the blit minus the ideal mix, 0..255 scale
};

// Composites frame f of a control over the background with the editor's
// alpha blit and compares each partly transparent edge pixel with the ideal
// straight-alpha mix of the background and the control's opaque pixels next
// to it. Premultiplied colour darkens such edges (a dark fringe), colour bled
// from a light matte lightens them. Only edges facing the light (the upper
// left: opaque below-right, open above-left) are taken, since on the far
// side a control's own soft shadow lies under its edge on purpose.
FringeStats MeasureFringe(const ImageSpec& spec, int f, const PIX_IBitmap& control) {
  const PIX_IBitmap& bg = Image(kBackground);
  PIX_MemBitmap shot;
  shot.SetSize(bg.Width(), bg.Height());
  PIX_BlendBlit(&shot, &bg, 0, 0, nullptr, 1.0f, BlitCopy);
  const PIX_Rect frame = {0, f * spec.frameHeight, spec.width, (f + 1) * spec.frameHeight};
  PIX_BlendBlit(&shot, &control, spec.x, spec.y, &frame, 1.0f, BlitCopy | BlitUseAlpha);

  FringeStats stats;
  double sum = 0;
  for (int y = 1; y + 1 < spec.frameHeight; ++y)
    for (int x = 1; x + 1 < spec.width; ++x) {
      const int row = f * spec.frameHeight + y;
      const Rgba p = At(control, x, row);
      if (p.a == 0 || p.a == 255) continue;
      if (At(control, x + 1, row + 1).a != 255 || At(control, x - 1, row - 1).a == 255) continue;
      double nb = 0;
      int n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const Rgba q = At(control, x + dx, row + dy);
          if (q.a == 255) {
            nb += Luma(q);
            ++n;
          }
        }
      if (n == 0) continue;
      nb /= n;
      const double under = Luma(At(bg, spec.x + x, spec.y + y));
      const double ideal = under + (nb - under) * p.a / 255.0;
      sum += Luma(At(shot, spec.x + x, spec.y + y)) - ideal;
      ++stats.edgePixels;
    }
  stats.meanError = stats.edgePixels ? sum / stats.edgePixels : 0.0;
  return stats;
}

// The same image with its colour multiplied by alpha: the fault the fringe
// check exists for.
std::unique_ptr<PIX_MemBitmap> Premultiplied(const PIX_IBitmap& src) {
  auto out = std::make_unique<PIX_MemBitmap>();
  out->SetSize(src.Width(), src.Height());
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      const Rgba p = At(src, x, y);
      out->PixelData()[std::ptrdiff_t(y) * out->RowSpan() + x] =
          PIX_MakePixel(p.r * p.a / 255, p.g * p.a / 255, p.b * p.a / 255, p.a);
    }
  return out;
}

struct FringeCase {
  ImageSpec spec;
  int frame;
  double premultipliedError;  // what premultiplied colour would at least cost
};

void PrintTo(const FringeCase& c, std::ostream* os) { *os << c.spec.name << " frame " << c.frame; }

class ArtworkFringe : public ::testing::TestWithParam<FringeCase> {};

TEST_P(ArtworkFringe, EdgesBlendCleanlyOverTheBackground) {
  const FringeCase& c = GetParam();
  ASSERT_TRUE(Loaded(c.spec));
  ASSERT_TRUE(Loaded(kBackground));
  const FringeStats straight = MeasureFringe(c.spec, c.frame, Image(c.spec));
  ASSERT_GE(straight.edgePixels, 20);
  EXPECT_NEAR(straight.meanError, 0.0, 4.0);
  // The check has teeth: the premultiplied form of this very image fails it.
  const FringeStats premul = MeasureFringe(c.spec, c.frame, *Premultiplied(Image(c.spec)));
  EXPECT_LT(premul.meanError, -c.premultipliedError);
}

INSTANTIATE_TEST_SUITE_P(Controls, ArtworkFringe,
                         ::testing::Values(FringeCase{kLogo, 0, 8.0}, FringeCase{kLogo, 1, 8.0},
                                           FringeCase{kMic, 0, 6.0}, FringeCase{kMic, 60, 6.0},
                                           FringeCase{kKnobs[0], 30, 8.0},
                                           FringeCase{kKnobs[1], 0, 8.0},
                                           FringeCase{kKnobs[2], 60, 8.0}),
                         [](const auto& info) {
                           return std::string(info.param.spec.name) + "_frame" +
                                  std::to_string(info.param.frame);
                         });

// ------------------------------------------------------------ both sets

// The file's bytes, kept for the life of the test program (a deferred bitmap
// reads them in place).
const std::vector<char>& FileBytes(const std::string& name) {
  static std::map<std::string, std::vector<char>> files;
  std::vector<char>& bytes = files[name];
  if (bytes.empty()) {
    std::ifstream in(
        BuildMachinePath(std::string(TORVA_SOURCE_DIR) + "/effect/resources/img/" + name),
        std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return bytes;
}

std::unique_ptr<PIX_DeferredPngBitmap> Deferred(const std::string& name) {
  const std::vector<char>& bytes = FileBytes(name);
  return std::unique_ptr<PIX_DeferredPngBitmap>(
      PIX_DeferredPngBitmap::FromPngData(bytes.data(), int(bytes.size())));
}

class ArtworkSets : public ::testing::TestWithParam<ImageSpec> {};

// Every strip, at both sizes, inflates frame by frame, and each frame equals
// the same rows of the whole image as any PNG reader decodes it.
TEST_P(ArtworkSets, StripsDecodeFrameByFrame) {
  const ImageSpec& spec = GetParam();
  if (spec.frames == 1) GTEST_SKIP() << "not a strip";
  for (const std::string suffix : {"", "@2x"}) {
    SCOPED_TRACE(spec.name + suffix);
    std::unique_ptr<PIX_DeferredPngBitmap> strip = Deferred(spec.name + suffix + ".png");
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->HasFrameIndex());
    const int k = suffix.empty() ? 1 : 2;
    const int fh = spec.frameHeight * k, w = spec.width * k;
    // A few frames alone first, then the whole image to compare with.
    std::vector<std::vector<Pixel32>> alone;
    const int picks[] = {0, spec.frames / 2, spec.frames - 1};
    for (int f : picks) {
      const Pixel32* rows = strip->FrameData(f, spec.frames);
      ASSERT_NE(rows, nullptr) << "frame " << f;
      std::vector<Pixel32> copy;
      for (int y = 0; y < fh; ++y)
        copy.insert(copy.end(), rows + y * strip->RowSpan(), rows + y * strip->RowSpan() + w);
      alone.push_back(copy);
    }
    const long long distinct = spec.frames < 3 ? spec.frames : 3;
    EXPECT_EQ(strip->DecodedBytes(), distinct * fh * strip->RowSpan() * 4)
        << "only the frames asked for";
    const std::vector<char>& bytes = FileBytes(spec.name + suffix + ".png");
    std::unique_ptr<PIX_MemBitmap> whole(PIX_DecodePngMemory(bytes.data(), int(bytes.size())));
    ASSERT_NE(whole, nullptr);
    for (int i = 0; i < 3; ++i)
      for (int y = 0; y < fh; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(alone[i][std::size_t(y * w + x)],
                    whole->PixelData()[std::ptrdiff_t(picks[i] * fh + y) * whole->RowSpan() + x])
              << "frame " << picks[i] << " at " << x << "," << y;
  }
}

// The 2x image is the 1x picture at twice the size: averaged over each 2 x 2
// block (premultiplied) it comes within a few levels of the 1x pixel.
TEST_P(ArtworkSets, DoubleSizeShowsTheSamePicture) {
  const ImageSpec& spec = GetParam();
  std::unique_ptr<PIX_DeferredPngBitmap> big = Deferred(spec.name + std::string("@2x.png"));
  ASSERT_NE(big, nullptr);
  const PIX_IBitmap& small = Image(spec);
  ASSERT_EQ(big->Width(), 2 * small.Width());
  ASSERT_EQ(big->Height(), 2 * small.Height());
  // Frames 0 and the last are enough to see the content and its motion.
  double error = 0;
  long count = 0;
  for (int f : {0, spec.frames - 1}) {
    const Pixel32* rows = big->FrameData(f, spec.frames);
    ASSERT_NE(rows, nullptr);
    for (int y = 0; y < spec.frameHeight; ++y)
      for (int x = 0; x < spec.width; ++x) {
        double sum[4] = {0, 0, 0, 0};
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            const Pixel32 p = rows[std::ptrdiff_t(2 * y + dy) * big->RowSpan() + 2 * x + dx];
            const double a = PIX_ChannelOf(p, PIX_Alpha);
            sum[0] += PIX_ChannelOf(p, PIX_Red) * a / 255.0;
            sum[1] += PIX_ChannelOf(p, PIX_Green) * a / 255.0;
            sum[2] += PIX_ChannelOf(p, PIX_Blue) * a / 255.0;
            sum[3] += a;
          }
        const Rgba s = FrameAt(spec, f, x, y);
        const double sa = s.a / 255.0;
        error += std::fabs(sum[0] / 4 - s.r * sa) + std::fabs(sum[1] / 4 - s.g * sa) +
                 std::fabs(sum[2] / 4 - s.b * sa) + std::fabs(sum[3] / 4 - s.a);
        count += 4;
      }
  }
  EXPECT_LT(error / count, 3.0) << "mean difference in levels";
}

INSTANTIATE_TEST_SUITE_P(All, ArtworkSets,
                         ::testing::Values(kBackground, kLogo, kMic, kKnobs[0], kKnobs[1],
                                           kKnobs[2]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
