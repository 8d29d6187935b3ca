// lilv's own command-line host against torva-render: lv2apply on a file
// equals torva-render --preroll 0 (a cold start) at the same values, for a
// stereo and a mono file.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effect/TorvaIdentity.h"
#include "framework/lv2/Lv2EffectInfo.h"
#include "tests/common/CommandLineRun.h"
#include "tests/lv2/Lv2Fixture.h"

namespace fs = std::filesystem;

namespace {

// ReadWav's result; zero channels and no samples mean the file could not be opened.
struct Audio {
  int channels = 0;
  std::vector<float> samples;  // interleaved
};

// Writes a 44.1 kHz 32-bit float WAV. Frames are samples divided by channels: 66000 stereo frames
// are 132000 samples. Returns true only when every frame was written.
bool WriteWav(const std::string& path, int channels, const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
  const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
  sf_close(f);
  return ok;
}

// Reads the whole file as interleaved floats; on failure the empty Audio makes the size assertions
// fail instead of reading garbage.
Audio ReadWav(const std::string& path) {
  Audio a;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return a;
  a.channels = info.channels;
  a.samples.resize(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(f, a.samples.data(), info.frames);
  sf_close(f);
  return a;
}

// Returns the command's exit code, or -1 when it did not exit normally, so a crash in a child can
// never pass as status 0.
int Shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class Lv2Apply : public ::testing::TestWithParam<Lv2ChannelLayout> {
 protected:
  // A directory per process id keeps parallel runs apart; removing it first clears what an earlier
  // run with the same id left behind.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("torva-lv2apply-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "lv2");
    // The host's search path holds the bundle alone.
    fs::create_directory_symlink(BundlePath(), dir_ / "lv2" / "TORVA.lv2");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_P(Lv2Apply, EqualsTorvaRenderFromAColdStart) {
  const int channels = ChannelCount(GetParam());
  // A decaying chord of partials with some noise, about 1.5 s.
  std::vector<float> samples;
  // A fixed seed makes the input the same on every run. The linear congruential step keeps the
  // high 16 bits, so (noise >> 16) / 32768 - 1 lies in -1..1 before the 0.05 scale.
  unsigned noise = 12345;
  // 66000 frames at 44100 Hz is about 1.5 s.
  for (int i = 0; i < 66000; ++i) {
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1103515245u + 12345u;
      const double t = i / 44100.0;
      // Channel c's fundamental is 110 + c Hz, so the two stereo channels differ.
      const double v = std::exp(-1.5 * t) * (0.4 * std::sin(2 * M_PI * (110.0 + c) * t) +
                                             0.2 * std::sin(2 * M_PI * 331.0 * t)) +
                       0.05 * ((noise >> 16) / 32768.0 - 1.0);
      samples.push_back(static_cast<float>(v));
    }
  }
  ASSERT_TRUE(WriteWav(Path("in.wav"), channels, samples));
  // One set of values for both hosts: lv2apply sets control ports by symbol, torva-render by its
  // own options.
  const std::string values = " -c mic 6.5 -c size 2 -c character 8 -c output 4.5 -c bypass 1 ";
  // LV2_PATH points lilv's search at the temporary directory, which holds only the link to the
  // bundle, so no other installed copy can be picked.
  const std::string lv2 = "LV2_PATH=" + Quote((dir_ / "lv2").string()) + " lv2apply -i " +
                          Quote(Path("in.wav")) + " -o " + Quote(Path("lv2.wav")) + values +
                          Quote(Lv2PluginUri(kTorvaIdentity, GetParam())) + " >/dev/null 2>" +
                          Quote(Path("lv2.err"));
  ASSERT_EQ(Shell(lv2), 0) << ReadFile(Path("lv2.err"));
  // --preroll 0 makes torva-render start cold, like the fresh instance lv2apply creates.
  const std::string render = Quote(TORVA_RENDER_PATH) +
                             " --preroll 0 --mic 6.5 --size 2 --character 8 --output 4.5 "
                             "--bypass 1 " +
                             Quote(Path("in.wav")) + " " + Quote(Path("render.wav")) +
                             " >/dev/null 2>" + Quote(Path("render.err"));
  ASSERT_EQ(Shell(render), 0) << ReadFile(Path("render.err"));

  const Audio a = ReadWav(Path("lv2.wav"));
  const Audio b = ReadWav(Path("render.wav"));
  ASSERT_EQ(a.channels, channels);
  ASSERT_EQ(b.channels, channels);
  ASSERT_EQ(a.samples.size(), samples.size());
  ASSERT_EQ(b.samples.size(), samples.size());
  // The test demands bit-equal output; worst is only reported, to show how far apart the two hosts
  // are when they differ.
  int differ = 0;
  double worst = 0.0;
  for (size_t i = 0; i < a.samples.size(); ++i) {
    differ += a.samples[i] != b.samples[i];
    worst = std::max(worst, std::fabs(static_cast<double>(a.samples[i]) - b.samples[i]));
  }
  EXPECT_EQ(differ, 0) << "largest difference " << worst;
  int changed = 0;
  // Guards against both hosts passing the input through unchanged: more than half of the output
  // samples must differ from the input.
  for (size_t i = 0; i < a.samples.size(); ++i) changed += a.samples[i] != samples[i];
  EXPECT_GT(changed, static_cast<int>(samples.size() / 2)) << "the cabinet ran";
}

INSTANTIATE_TEST_SUITE_P(Layouts, Lv2Apply,
                         ::testing::Values(Lv2ChannelLayout::Stereo, Lv2ChannelLayout::Mono),
                         LayoutTestName);

}  // namespace
