// The same automated signal through the Linux modules and the Windows ones
// must give the same output, bit for bit, in single and double precision and
// in both formats. The native run renders through the Linux modules and
// keeps the result in TORVA_CROSS_SYSTEM_DIR; the Windows run (under Wine,
// after the native tests) renders through the Windows modules and compares
// every sample with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/common/BuildMachinePath.h"
#include "tests/common/vst2/HostedEffect.h"
#include "tests/common/vst3/PluginSession.h"

namespace {

constexpr double kRate = 48000.0;
// Above 192 kHz the sections carry double-double arithmetic: another path
// whose bits must agree across systems just the same.
constexpr double kValidatorRate = 1234567.8;
constexpr int kMaxBlock = 512;
constexpr int kFrames = 4 * 48000;

enum class Format { kVst2, kVst3 };
enum class Precision { kFloat, kDouble };

struct Rendering {
  const char* name;
  Format format;
  Precision precision;
  double rate;
};

const Rendering kRenderings[] = {
    {"vst2-float", Format::kVst2, Precision::kFloat, kRate},
    {"vst2-double", Format::kVst2, Precision::kDouble, kRate},
    {"vst3-float", Format::kVst3, Precision::kFloat, kRate},
    {"vst3-double", Format::kVst3, Precision::kDouble, kRate},
    {"vst2-double-high-rate", Format::kVst2, Precision::kDouble, kValidatorRate},
    {"vst3-float-high-rate", Format::kVst3, Precision::kFloat, kValidatorRate},
};

// The same numbers on every system: integer steps and exact conversions only.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_;
  }
  // In [-1, 1), a multiple of 2^-31.
  double Signed() { return static_cast<int32_t>(Next()) * 0x1p-31; }
  // In [0, 1), a multiple of 2^-24: exact in float as well.
  double Unit() { return (Next() >> 8) * 0x1p-24; }

 private:
  uint32_t state_;
};

// Stereo noise at half scale with a hot stretch (×8, from 1.5 s to 2 s) that
// drives the waveshaper's sine far beyond ±π.
std::vector<double> Input(int channel) {
  Lcg rng(channel == 0 ? 11u : 23u);
  std::vector<double> v(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const double level = (i >= 72000 && i < 96000) ? 4.0 : 0.5;
    v[i] = level * rng.Signed();
  }
  return v;
}

// One block of the automation: the host's block length and the four
// continuous controls (normalized) at its start; bypass off for a few blocks
// now and then.
struct Block {
  int frames;
  double controls[4];
  bool bypassed;
};

std::vector<Block> Automation() {
  Lcg rng(5u);
  std::vector<Block> blocks;
  for (int done = 0, index = 0; done < kFrames; ++index) {
    Block b;
    b.frames = 1 + static_cast<int>(rng.Next() % kMaxBlock);
    if (b.frames > kFrames - done) b.frames = kFrames - done;
    for (double& c : b.controls) c = rng.Unit();
    b.bypassed = index % 41 >= 36;
    blocks.push_back(b);
    done += b.frames;
  }
  return blocks;
}

template <class Sample>
void AppendBlock(const std::vector<std::vector<Sample>>& out, int frames,
                 std::vector<double>* result) {
  for (int ch = 0; ch < 2; ++ch) {
    for (int f = 0; f < frames; ++f) result[ch].push_back(static_cast<double>(out[ch][f]));
  }
}

template <class Sample>
void Vst2Run(HostedEffect& fx, const std::vector<double> (&in)[2], std::vector<double>* result) {
  int done = 0;
  for (const Block& b : Automation()) {
    for (int i = 0; i < 4; ++i) fx.SetParameter(i, static_cast<float>(b.controls[i]));
    fx.SetParameter(4, b.bypassed ? 0.0f : 1.0f);
    std::vector<std::vector<Sample>> inS(2), outS(2, std::vector<Sample>(b.frames));
    Sample* inP[2];
    Sample* outP[2];
    for (int ch = 0; ch < 2; ++ch) {
      for (int f = 0; f < b.frames; ++f) inS[ch].push_back(static_cast<Sample>(in[ch][done + f]));
      inP[ch] = inS[ch].data();
      outP[ch] = outS[ch].data();
    }
    if constexpr (sizeof(Sample) == 4) {
      fx.effect->processReplacing(fx.effect, inP, outP, b.frames);
    } else {
      fx.effect->processDoubleReplacing(fx.effect, inP, outP, b.frames);
    }
    AppendBlock(outS, b.frames, result);
    done += b.frames;
  }
}

template <class Sample>
void Vst3Run(host::PluginSession& session, const std::vector<double> (&in)[2],
             std::vector<double>* result) {
  int done = 0;
  for (const Block& b : Automation()) {
    host::ParamChanges changes;
    for (int i = 0; i < 4; ++i) changes.Add(i, {{0, b.controls[i]}});
    changes.Add(4, {{0, b.bypassed ? 0.0 : 1.0}});
    std::vector<std::vector<Sample>> inS(2), outS(2, std::vector<Sample>(b.frames));
    for (int ch = 0; ch < 2; ++ch) {
      for (int f = 0; f < b.frames; ++f) inS[ch].push_back(static_cast<Sample>(in[ch][done + f]));
    }
    EXPECT_EQ(session.Process(inS, outS, b.frames, &changes), host::kResultOk);
    AppendBlock(outS, b.frames, result);
    done += b.frames;
  }
}

// Left channel, then right.
std::vector<double> Render(const Rendering& r) {
  const std::vector<double> in[2] = {Input(0), Input(1)};
  std::vector<double> out[2];
  if (r.format == Format::kVst2) {
    HostedEffect fx;
    fx.Start(static_cast<float>(r.rate), kMaxBlock);
    if (r.precision == Precision::kFloat) {
      Vst2Run<float>(fx, in, out);
    } else {
      Vst2Run<double>(fx, in, out);
    }
  } else {
    host::PluginSession session;
    if (!session.Ok()) {
      ADD_FAILURE() << "no VST3 effect";
      return {};
    }
    if (r.precision == Precision::kFloat) {
      session.Prepare(2, host::kSample32, kMaxBlock, r.rate);
      Vst3Run<float>(session, in, out);
    } else {
      session.Prepare(2, host::kSample64, kMaxBlock, r.rate);
      Vst3Run<double>(session, in, out);
    }
  }
  out[0].insert(out[0].end(), out[1].begin(), out[1].end());
  return out[0];
}

std::string ReferencePath(const Rendering& r) {
  return BuildMachinePath(std::string(TORVA_CROSS_SYSTEM_DIR) + "/" + r.name + ".bin");
}

// The output must be the cabinet's: finite, not silent, and not the input.
void ExpectProcessed(const Rendering& r, const std::vector<double>& out) {
  ASSERT_EQ(out.size(), 2u * kFrames) << r.name;
  const std::vector<double> inL = Input(0);
  long changed = 0;
  double peak = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    ASSERT_TRUE(out[i] - out[i] == 0.0) << r.name << ": sample " << i << " is not finite";
    if (i < static_cast<size_t>(kFrames) && out[i] != static_cast<float>(inL[i])) ++changed;
    peak = std::max(peak, out[i] < 0 ? -out[i] : out[i]);
  }
  EXPECT_GT(changed, kFrames / 2) << r.name;
  EXPECT_GT(peak, 0.1) << r.name;
}

#ifndef _WIN32

TEST(CrossSystemIdentity, LinuxModulesRenderTheReference) {
  for (const Rendering& r : kRenderings) {
    const std::vector<double> out = Render(r);
    ExpectProcessed(r, out);
    FILE* f = std::fopen(ReferencePath(r).c_str(), "wb");
    ASSERT_NE(f, nullptr) << "cannot write " << ReferencePath(r);
    EXPECT_EQ(std::fwrite(out.data(), sizeof(double), out.size(), f), out.size());
    EXPECT_EQ(std::fclose(f), 0);
  }
}

#else

TEST(CrossSystemIdentity, WindowsModulesMatchTheLinuxModulesBitForBit) {
  for (const Rendering& r : kRenderings) {
    const std::vector<double> out = Render(r);
    ExpectProcessed(r, out);
    std::vector<double> linux(out.size());
    FILE* f = std::fopen(ReferencePath(r).c_str(), "rb");
    ASSERT_NE(f, nullptr)
        << ReferencePath(r)
        << " is missing: the native tests write it (scripts/test runs them first)";
    const size_t read = std::fread(linux.data(), sizeof(double), linux.size() + 1, f);
    std::fclose(f);
    ASSERT_EQ(read, linux.size()) << r.name << ": the Linux rendering has another length";
    long differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (std::memcmp(&out[i], &linux[i], sizeof(double)) != 0 && differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0) << r.name << ": " << differing << " of " << out.size()
                            << " samples differ, the first at " << first << " (" << out[first]
                            << " here, " << linux[first] << " on Linux)";
  }
}

#endif

}  // namespace
