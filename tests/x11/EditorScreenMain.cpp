// x11-editor-screen OUTPUT.png: opens the Linux VST3 module's editor in the
// test host's window on a private Xvfb, plays it a little through XTest (the
// microphone dragged, a knob turned), reads the window back and writes it as
// PNG. scripts/build makes dist/demo/editor-linux.png with it.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "pix/PIX_MemBitmap.h"
#include "tests/common/x11/X11TestHost.h"
#include "tools/torva-snapshot/PngWriter.h"

namespace {

// The window's rows, 3 bytes a pixel in B, G, R order, as an opaque bitmap
// for the one PNG writer the snapshot tool uses.
bool WritePng(const char* path, const std::vector<uint8_t>& bgr, int width, int height) {
  PIX_MemBitmap bitmap;
  bitmap.SetSize(width, height);
  if (bitmap.Width() != width || bitmap.Height() != height) return false;
  for (int y = 0; y < height; ++y) {
    Pixel32* row = bitmap.PixelData() + static_cast<size_t>(y) * bitmap.RowSpan();
    const uint8_t* in = bgr.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x)
      row[x] = PIX_MakePixel(in[3 * x + 2], in[3 * x + 1], in[3 * x], 255);
  }
  try {
    WritePngFile(path, bitmap);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x11-editor-screen OUTPUT.png\n");
    return 2;
  }
  // The editor at its own size, whatever zoom the user chose: no settings.
  char settings[] = "/tmp/x11-editor-screen-XXXXXX";
  if (mkdtemp(settings)) setenv("XDG_CONFIG_HOME", settings, 1);
  HostDisplay display;
  if (!display.Ok()) {
    std::fprintf(stderr, "x11-editor-screen: no private X server (is Xvfb installed?)\n");
    return 1;
  }
  const XWindow parent = display.CreateHostWindow(kEditorWidth, kEditorHeight);
  RunLoopFrame frame;
  std::unique_ptr<EditorHost> host = MakeVst3Host(&frame);
  if (!host->AnnouncesEditor() || !host->Open(parent)) {
    std::fprintf(stderr, "x11-editor-screen: the VST3 module's editor did not open\n");
    return 1;
  }
  PumpFor(*host, display, 200);
  const std::vector<XWindow> children = display.Children(parent);
  if (children.size() != 1) {
    std::fprintf(stderr, "x11-editor-screen: no editor window\n");
    return 1;
  }
  const XWindow editor = children[0];
  // The microphone towards the middle of the grille, "Cabinet Size" up.
  ReferenceEditor layout;
  int l, t, r, b;
  layout.ControlRect(2, &l, &t, &r, &b);
  display.MovePointer(editor, (l + r) / 2, (t + b) / 2);
  display.Button(1, true);
  for (int i = 1; i <= 10; ++i) {
    display.MovePointer(editor, (l + r) / 2 + 9 * i, (t + b) / 2);
    PumpFor(*host, display, 10);
  }
  display.Button(1, false);
  layout.ControlRect(3, &l, &t, &r, &b);
  display.MovePointer(editor, (l + r) / 2, (t + b) / 2);
  for (int i = 0; i < 8; ++i) {
    display.Button(4, true);
    display.Button(4, false);
  }
  PumpFor(*host, display, 200);
  const std::vector<uint8_t> pixels = display.ReadPixels(editor, kEditorWidth, kEditorHeight);
  host->Close();
  if (pixels.empty() || !WritePng(argv[1], pixels, kEditorWidth, kEditorHeight)) {
    std::fprintf(stderr, "x11-editor-screen: cannot write %s\n", argv[1]);
    return 1;
  }
  rmdir(settings);
  return 0;
}
