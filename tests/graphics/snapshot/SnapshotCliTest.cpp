// torva-snapshot as its users drive it: a child process per case.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effect/TORVA.h"
#include "tests/common/CommandLineRun.h"
#include "framework/graphics/IGraphics.h"
#include "pix/PIX_PngReader.h"
#include "pix/PIX_SysBitmap.h"

namespace fs = std::filesystem;

namespace {

// Outcome of one child run: status is the exit code when the child exited normally and -1
// otherwise, and out and err hold everything it wrote to each stream.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Each test gets its own temporary folder, named from the process id and the test's name so that
// concurrent runs and different tests never share one.
class SnapshotCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("torva-snapshot-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first removes anything left by an earlier run with the same pid and test name, so
    // FolderEmpty starts out true.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Output of the child goes beside the folder, so the folder holds only
    // what the tool wrote.
    out_ = dir_.string() + ".stdout";
    err_ = dir_.string() + ".stderr";
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove(out_);
    fs::remove(err_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Each argument goes through Quote, so a space or shell character still reaches the tool as part
  // of one argument. std::system waits for the child, so both capture files are complete before
  // they are read.
  RunResult Run(const std::vector<std::string>& args) const {
    std::string cmd = Quote(TORVA_SNAPSHOT_PATH);
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote(out_) + " 2>" + Quote(err_);
    const int raw = std::system(cmd.c_str());
    RunResult r;
    // A child ended by a signal gives -1, which matches none of the statuses the tests expect.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(out_);
    r.err = ReadFile(err_);
    return r;
  }
  // An empty folder shows the tool created no file at all, complete or partial.
  bool FolderEmpty() const { return fs::is_empty(dir_); }

  fs::path dir_;
  std::string out_, err_;
};

TEST_F(SnapshotCli, DefaultPictureIsTheEditorsSurface) {
  const RunResult r = Run({Path("editor.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  // One line per parameter with its value text, for the effect's defaults.
  EXPECT_EQ(r.out,
            "Mic Placement: 0.0\nCabinet Size: 5.0\nCharacter: 5.0\nOutput: 5.0\nBypass: 1\n");
  std::unique_ptr<PIX_IBitmap> png(PIX_DecodePngFile(Path("editor.png").c_str(), nullptr));
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(png->Width(), 702);
  ASSERT_EQ(png->Height(), 436);

  // The same editor drawn in this process.
  std::unique_ptr<TORVA> fx(static_cast<TORVA*>(CreatePluginInstance(nullptr)));
  // The same editor drawn in this process at its default values, for comparison with the file the
  // tool wrote.
  IGraphics& g = *static_cast<IGraphics*>(fx->GetEditor());
  g.RedrawDirtyArea();
  for (int y = 0; y < 436; ++y) {
    // Only the 702 visible pixels of each row, 4 bytes each, are compared, so anything past the
    // width in either bitmap's rows is ignored.
    ASSERT_EQ(std::memcmp(png->PixelData() + static_cast<size_t>(y) * png->RowSpan(),
                          g.DrawSurface()->PixelData() +
                              static_cast<size_t>(y) * g.DrawSurface()->RowSpan(),
                          702 * 4),
              0)
        << "row " << y;
  }
}

TEST_F(SnapshotCli, EventsChangeTheValuesTheyShow) {
  // Events are separated by semicolons. Each is a name, a point "x,y", then for a wheel a notch
  // count and optionally a modifier. The microphone drag runs from 300 to 538, which is 238
  // pixels.
  const RunResult r = Run({"--size", "2", "--events",
                           "down 300,200; drag 420,200; drag 538,200; up 538,200; "
                           "wheel 50,100 3; wheel 50,200 -1 ctrl; dblclick 60,20;",
                           Path("e.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  // Mic 238 px right: 10. Size 2.0 + 3 notches of 0.1. Character 5.0 - 0.01.
  // The logo's double click is one more click: bypassed.
  EXPECT_EQ(r.out,
            "Mic Placement: 10.0\nCabinet Size: 2.3\nCharacter: 5.0\nOutput: 5.0\nBypass: 0\n");
  EXPECT_TRUE(fs::exists(Path("e.png")));
}

// One rejected invocation: a label for failure messages, the arguments placed before the output
// path, and text the single error line must contain.
struct BadCase {
  const char* what;
  std::vector<std::string> args;
  const char* errorPart;
};

TEST_F(SnapshotCli, BadInputIsOneLineStatusTwoAndNoFile) {
  const BadCase cases[] = {
      {"value out of range", {"--mic", "11"}, "--mic"},
      {"not a number", {"--output", "loud"}, "--output"},
      {"bypass not 0 or 1", {"--bypass", "0.5"}, "--bypass"},
      {"unknown option", {"--zoom", "2"}, "zoom"},
      {"point missing", {"--events", "down 300"}, "event 1 \"down\""},
      {"unknown event", {"--events", "down 1,1; jump 3,3"}, "event 2 \"jump\""},
      {"wheel without notches", {"--events", "wheel 5,5 ctrl"}, "whole number"},
      {"unknown modifier", {"--events", "down 5,5 super"}, "super"},
      {"coordinate out of range", {"--events", "down 99999999999,5"}, "point"},
      {"trailing junk in a point", {"--events", "drag 5,5x"}, "point"},
  };
  for (const BadCase& c : cases) {
    std::vector<std::string> args = c.args;
    // Every case names an output file, so a case the tool wrongly accepted would leave bad.png
    // behind and fail the FolderEmpty check.
    args.push_back(Path("bad.png"));
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.what << ": " << r.err;
    // Exactly one newline, so the error is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.what;
    EXPECT_TRUE(FolderEmpty()) << c.what;
  }
  // With no arguments there is not even an output path, and the status must still be 2.
  const RunResult none = Run({});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(FolderEmpty());
}

// The manual page is made from these two.
TEST_F(SnapshotCli, HelpAndVersion) {
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"--mic", "--events", "--scale", "Examples:", "OUTPUT"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const RunResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // Compared exactly, including the trailing newline.
  EXPECT_EQ(version.out, "torva-snapshot 1.0.0\n");
  EXPECT_TRUE(FolderEmpty());
}

TEST_F(SnapshotCli, AnUnwritableOutputLeavesNothingBehind) {
  // The parent folder does not exist, so the write must fail. Any nonzero status is accepted, but
  // the tool must not create the folder or anything in it.
  const RunResult r = Run({Path("no-such-folder/e.png")});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(FolderEmpty());
}

}  // namespace
