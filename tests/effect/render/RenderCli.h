/*
 * Test fixture that drives the torva-render binary as a child process. SetUp makes a folder unique
 * to the process id and test name. Run launches the binary with quoted arguments and captures its
 * exit status and both output streams through files in that folder. Write and Read move Audio
 * through libsndfile. TearDown removes the folder, and Entries lets a test check whether a run
 * left anything behind.
 */
#pragma once
// The renderer as its users drive it: a child process per case, in a fresh
// folder of its own, with helpers to write and read audio files there.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/common/CommandLineRun.h"

namespace fs = std::filesystem;

// Samples are held as doubles whatever the file's format. A failed Read leaves channels at 0, and
// Frames then reports 0 instead of dividing by zero.
struct Audio {
  int channels = 0;
  int rate = 0;
  int format = 0;
  std::vector<double> samples;  // interleaved
  long long Frames() const {
    return channels ? static_cast<long long>(samples.size()) / channels : 0;
  }
};

struct RunResult {
  // Stays -1 unless the child exited normally.
  int status = -1;
  std::string err;
  std::string out;
};

class RenderCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test name keep parallel processes and tests out of each other's folders.
    // remove_all first clears anything left by an earlier run with the same pid.
    dir_ = fs::temp_directory_path() /
           ("torva-render-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Every argument is passed through Quote. stdout and stderr go to hidden files in the test
  // folder, which are read and then deleted, so Entries never lists them.
  RunResult Run(const std::vector<std::string>& args) const {
    std::string cmd = Quote(TORVA_RENDER_PATH);
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote(Path(".stdout")) + " 2>" + Quote(Path(".stderr"));
    const int raw = std::system(cmd.c_str());
    RunResult r;
    // A child ended by a signal reports -1 rather than an exit code.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFile(Path(".stderr"));
    r.out = ReadFile(Path(".stdout"));
    fs::remove(Path(".stdout"));
    fs::remove(Path(".stderr"));
    return r;
  }

  void Write(const std::string& name, const Audio& a) const {
    SF_INFO info{};
    info.channels = a.channels;
    info.samplerate = a.rate;
    info.format = a.format;
    SNDFILE* f = sf_open(Path(name).c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // With zero frames nothing is written, but the file sf_open created is still closed and kept,
    // as an empty input needs.
    if (a.Frames() > 0) sf_writef_double(f, a.samples.data(), a.Frames());
    sf_close(f);
  }

  Audio Read(const std::string& name) const {
    SF_INFO info{};
    Audio a;
    SNDFILE* f = sf_open(Path(name).c_str(), SFM_READ, &info);
    // A missing or unreadable file gives an empty Audio, so Frames() is 0.
    if (!f) return a;
    a.channels = info.channels;
    a.rate = info.samplerate;
    a.format = info.format;
    a.samples.resize(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_double(f, a.samples.data(), info.frames);
    sf_close(f);
    return a;
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    // Sorted so that two listings compare equal whatever order the directory yields.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// Uniform samples in [-0.5, 0.5) from a seeded mt19937, so a given seed gives the same file on
// every run. There are frames * channels values, interleaved.
inline Audio Noise(int channels, int rate, long long frames, int format, unsigned seed) {
  Audio a{channels, rate, format, {}};
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-0.5, 0.5);
  a.samples.resize(static_cast<size_t>(frames) * channels);
  for (double& s : a.samples) s = d(rng);
  return a;
}
